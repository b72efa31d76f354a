#pragma once

#include <QByteArray>

// An HTTP reply of the backend: any status, with its body.
struct BackendReply {
    int status = 0;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status <= 299; }
};
