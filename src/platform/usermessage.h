// UserMessage: the kind of a message a component shows the user, and the sink it reports to.
#pragma once

#include <QString>

#include <functional>

// The icon kind of a message for the user (the window shows it as a balloon). The numbers stay
// as they are: stored settings and tests compare them.
struct UserMessage {
    enum Kind : int { None = 0, Info = 1, Warning = 2, Error = 3, Custom = 4 };
};

// Where a component reports a message for the user; the application wires it to its balloon.
using UserMessageSink = std::function<void(const QString &text, UserMessage::Kind kind)>;
