'''A stand-in xdg-desktop-portal with the GlobalShortcuts and RemoteDesktop interfaces.

Answers like the real frontend: each method returns the request path built from the caller's
unique name and its handle_token, and the Response comes on that path (here before the method
returns, the hardest order for a client). Parameters:
  client         the caller's unique name (":1.5"); the mock cannot read the sender of a call
  shortcuts      "works", "absent" (no such interface), "ended" (response 2), "refuse" (bind: 1)
  remote         "works", "absent", "refuse" (Start answers 1), "no-keyboard", "late" (the first
                 CreateSession and the first Start answer 2, as KDE's backend does before it has
                 met the compositor)
  restore_token  what Start hands back as restore_token ("" for none)
'''

import dbus

from dbusmock import mockobject

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
SYSTEM_BUS = False

SHORTCUTS = 'org.freedesktop.portal.GlobalShortcuts'
REMOTE = 'org.freedesktop.portal.RemoteDesktop'
REQUEST = 'org.freedesktop.portal.Request'
SESSION = 'org.freedesktop.portal.Session'


def handle(mock, kind, token):
    sender = mock.portal['client'].lstrip(':').replace('.', '_')
    return f'{MAIN_OBJ}/{kind}/{sender}/{token}'


def respond(mock, options, response, results):
    path = handle(mock, 'request', str(options['handle_token']))
    if path not in mockobject.objects:
        mock.AddObject(path, REQUEST, {}, [])
    mockobject.objects[path].EmitSignal(REQUEST, 'Response', 'ua{sv}',
                                        [dbus.UInt32(response), dbus.Dictionary(results, signature='sv')])
    return dbus.ObjectPath(path)


def absent(interface):
    raise dbus.exceptions.DBusException(f'No such interface "{interface}" on object at path {MAIN_OBJ}',
                                        name='org.freedesktop.DBus.Error.UnknownMethod')


def new_session(mock, options):
    path = handle(mock, 'session', str(options['session_handle_token']))
    mock.AddObject(path, SESSION, {}, [('Close', '', '', '')])
    mock.portal['sessions'].append(path)
    return path


def shortcuts_create(mock, options):
    mode = mock.portal['shortcuts']
    if mode == 'absent':
        absent(SHORTCUTS)
    if mode == 'ended':
        return respond(mock, options, 2, {})
    return respond(mock, options, 0, {'session_handle': new_session(mock, options)})


def shortcuts_bind(mock, session, shortcuts, parent_window, options):
    if mock.portal['shortcuts'] == 'refuse':
        return respond(mock, options, 1, {})
    bound = dbus.Array([dbus.Struct((sid, dbus.Dictionary({'trigger_description': props.get('preferred_trigger', '')},
                                                           signature='sv')))
                        for sid, props in shortcuts], signature='(sa{sv})')
    return respond(mock, options, 0, {'shortcuts': bound})


def not_ready_once(mock, method):
    if mock.portal['remote'] != 'late' or method in mock.portal['answered']:
        return False
    mock.portal['answered'].add(method)
    return True


def remote_create(mock, options):
    if mock.portal['remote'] == 'absent':
        absent(REMOTE)
    if not_ready_once(mock, 'CreateSession'):
        return respond(mock, options, 2, {})
    return respond(mock, options, 0, {'session_handle': new_session(mock, options)})


def remote_select(mock, session, options):
    return respond(mock, options, 0, {})


def remote_start(mock, session, parent_window, options):
    mode = mock.portal['remote']
    if mode == 'refuse':
        return respond(mock, options, 1, {})
    if not_ready_once(mock, 'Start'):
        return respond(mock, options, 2, {})
    results = {'devices': dbus.UInt32(0 if mode == 'no-keyboard' else 1)}
    if mock.portal['restore_token']:
        results['restore_token'] = mock.portal['restore_token']
    return respond(mock, options, 0, results)


def load(mock, parameters):
    mock.portal = {
        'client': parameters['client'],
        'shortcuts': parameters.get('shortcuts', 'works'),
        'remote': parameters.get('remote', 'works'),
        'restore_token': parameters.get('restore_token', ''),
        'sessions': [],
        'answered': set(),
    }
    mock.AddMethod(SHORTCUTS, 'CreateSession', 'a{sv}', 'o', lambda self, options: shortcuts_create(self, options))
    mock.AddMethod(SHORTCUTS, 'BindShortcuts', 'oa(sa{sv})sa{sv}', 'o',
                   lambda self, session, shortcuts, parent, options: shortcuts_bind(self, session, shortcuts, parent,
                                                                                    options))
    mock.AddMethod(REMOTE, 'CreateSession', 'a{sv}', 'o', lambda self, options: remote_create(self, options))
    mock.AddMethod(REMOTE, 'SelectDevices', 'oa{sv}', 'o',
                   lambda self, session, options: remote_select(self, session, options))
    mock.AddMethod(REMOTE, 'Start', 'osa{sv}', 'o',
                   lambda self, session, parent, options: remote_start(self, session, parent, options))
    mock.AddMethod(REMOTE, 'NotifyKeyboardKeysym', 'oa{sv}iu', '', '')
