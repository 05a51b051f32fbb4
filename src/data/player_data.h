#pragma once
// One record of the replicated roster of a hosted game: a human player, a bot or a creature.
#include <optional>
#include <string>

namespace grell {

class PlayerDataClass {
public:
    int networkPlayer = 0;     // the machine the entity belongs to (for bots and creatures, the spawner)
    int idCharacter = 0;       // character or creature id
    bool isCharacter = false;  // humans and human-like bots; false for creatures
    bool isDestroyed = false;  // died for good; the record then lives in the dead list
    std::optional<std::string> networkViewID;  // text of the avatar's network object id; none until it exists
    std::string playerName;
    int playerTeam = 0;  // 0 none, 1 red, 2 blue
    int skinID = 0;
    int playerScore = 0;  // carried by the join snapshot; nothing changes it
    bool isAI = false;
    double avarageScore = 0.0;  // (kills - deaths) * 0.5
    std::string playerRank;     // rank title of a human; empty for bots and creatures

    // Setting kills or deaths recomputes the average score; assists do not enter it.
    int playerKills() const { return playerKills_; }
    void SetPlayerKills(int value) {
        playerKills_ = value;
        SetAvarageScore();
    }
    int playerDead() const { return playerDead_; }
    void SetPlayerDead(int value) {
        playerDead_ = value;
        SetAvarageScore();
    }
    int playerAssists() const { return playerAssists_; }
    void SetPlayerAssists(int value) { playerAssists_ = value; }

    void SetAvarageScore() { avarageScore = (static_cast<double>(playerKills_) - playerDead_) * 0.5; }

    // A new record with every field of this one except playerScore, which stays 0.
    PlayerDataClass Constructor() const {
        PlayerDataClass copy = *this;
        copy.playerScore = 0;
        return copy;
    }

    bool operator==(const PlayerDataClass&) const = default;

private:
    int playerKills_ = 0;
    int playerAssists_ = 0;
    int playerDead_ = 0;
};

}  // namespace grell
