#pragma once

#include <QString>

// This installation's anonymous identity, sent to the backend with every request.
namespace DeviceID {

// Upper-case hyphenated UUID, created and stored on first read; every later read and every
// process sharing the store gets the same one.
QString current();

} // namespace DeviceID
