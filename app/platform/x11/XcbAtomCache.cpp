/*
 * Answers atom names from a per-connection hash and asks the server only on a miss, keeping just
 * the answers that are not XCB_ATOM_NONE.
 */
#include "app/platform/x11/XcbAtomCache.h"

#include "app/platform/x11/XcbReply.h"

xcb_atom_t XcbAtomCache::atom(const QByteArray& name)
{
    if (auto it = m_atoms.constFind(name); it != m_atoms.constEnd())
        return *it;
    const auto answer = xcbReply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    const xcb_atom_t value = answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (value != XCB_ATOM_NONE)
        m_atoms.insert(name, value);
    return value;
}
