#pragma once
// The chat log of the "ServerCore" object: a text into which two remote procedures put lines,
// newest first, each followed by an empty line. ServerControl disables it at creation and enables
// it through ShowChat. It draws nothing itself (the in-match chat box is the match manager's).
// Nothing in the game sends its two procedures; a received line is kept to one line of limited
// length without markup, and the log to a bounded number of lines.
#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {

class CommunicationWindow : public Component {
    GRELL_COMPONENT(CommunicationWindow)
public:
    static constexpr std::size_t kMaxLogLength = 8000;

    std::string playerName;  // the local player's name (set by the local avatar's health component)
    std::string messageToSend;
    std::string communication;  // the log, newest line first
    int windowLeft = 10;
    int windowTop = 0;
    int windowWidth = 300;
    int windowHeight = 140;
    int padding = 20;
    int textFieldHeight = 30;

    void Awake() override;

    void SendMessageToEveryone(const std::string& message, const std::string& pName);
    void TellEveryonePlayerJoined(const std::string& pName);

private:
    void Prepend(const std::string& line);
};

}  // namespace grell
