#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

// What a launch of `meravox` asks of the program: of itself when it is the first instance, of
// the running one otherwise.
struct InstanceRequest {
    enum class Kind {
        // A plain launch: start, or show the running instance.
        show,
        toggle,
        quit,
        // A meravox:// URL from the URL handler (the sign-in redirect).
        openUrl,
    };

    Kind kind = Kind::show;
    QUrl url;

    bool operator==(const InstanceRequest&) const = default;

    static bool isAcceptableUrl(const QUrl& url);

    // One line on the instance socket.
    QByteArray encode() const;
    static std::optional<InstanceRequest> decode(const QByteArray& line);
};
