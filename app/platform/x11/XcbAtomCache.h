#pragma once

#include <QByteArray>
#include <QHash>

#include <xcb/xcb.h>

// Interned atoms of one X connection: an atom is asked of the server once, then answered here.
// Atom values are the server's, so a cache belongs to one connection.
class XcbAtomCache {
public:
    explicit XcbAtomCache(xcb_connection_t* connection)
        : m_connection(connection)
    {
    }

    // XCB_ATOM_NONE when the server does not answer (never cached, so asked again next time).
    xcb_atom_t atom(const QByteArray& name);

private:
    xcb_connection_t* m_connection;
    QHash<QByteArray, xcb_atom_t> m_atoms;
};
