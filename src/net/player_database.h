#pragma once
// The replicated roster of a hosted game, on the "ServerCore" object beside ServerControl. Every
// machine keeps its own copy of the same records: humans, bots and living creatures in PlayerList,
// those that died for good in monsterList. A change starts on one machine, which announces it with
// a remote call of mode all (it applies it too); a late joiner gets what exists from the host's
// join snapshot (join_snapshot.h). Humans are keyed by their player number, bots and creatures by
// the decimal text of their view id; a second announcement of a key is ignored.
//
// Display names are identities (kill and death accounting matches them), so the roster keeps
// them unique and never lets a player take a hazard's kill name or the empty text: a human whose
// name is taken by a human of a lower player number, or is reserved, is renamed "<name> <number>"
// (an empty one "Player <number>"); a bot or creature with a reserved or empty name, or the name
// of a human, gets " <view id>" appended. The rule depends only on the records, so every machine
// comes to the same names whatever order the records arrive in. Renames are kept.
//
// Records returned by pointer stay valid until the roster next changes.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/hub_roster.h"
#include "data/player_data.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"
#include "platform/net/wire.h"

namespace grell {

class GameManager;
class GameObject;
class NetworkView;

class PlayerDatabase : public Component, public HubRoster {
    GRELL_COMPONENT(PlayerDatabase)
public:
    // Names no player may take: the hazards' kill names and the barrel's.
    static const std::vector<std::string>& ReservedNames();
    static bool IsReservedName(std::string_view name);

    std::vector<PlayerDataClass> PlayerList;
    std::vector<PlayerDataClass> monsterList;
    Ref<GameManager> gManager;
    std::string playerName;  // the hosting machine's player name, read at its start
    std::string myRank;
    int skinId = 0;
    // The hosting player's rank title from its achievement points (the progression service sets
    // it); empty when unset.
    std::function<std::string()> rankTitle;
    // Receive buffer of the join snapshot.
    net::SliceBuffer jsonSplited;

    void Awake() override;

    // --- announcing operations (each one remote call, mode all, on the roster's view) ---
    void InitializeMeAsServer(GameManager* gameMan);
    void TellServerIJoined(GameManager* gamMen, const std::string& myName, int myTeam, int mySkin, int idCharacter,
                           bool isCharacter, const std::string& myrank);
    void UpdatePlayer();
    void AIPlayer(GameManager* gammanager, GameObject* playerGO, const std::string& myName, int myTeam, int skin,
                  bool aiOrNot, int idChar, bool isChar, bool isMonster, const std::string& playerRank);
    void SetNameAndSkin(NetworkViewId netViewId, const std::string& name, int skin, int characterID, bool isCharacter);
    void ChangeTeam(int netPlayer, int atim);
    // Host: the bot with this view id plays for `team` on every machine.
    void ChangeBotTeam(const std::string& botViewId, int team);
    void ResetAllKills();
    // Host: a bot that does not come back leaves every machine's roster (it is destroyed for good).
    void RemoveBot(const std::string& botViewId);
    // The join snapshot request (to the hosting machine).
    void SetAllData();

    // --- remote procedures ---
    void AddPlayerToList(NetworkPlayer nPlayer, const std::string& myName, int myTeam, int mySkin, int idChar,
                         bool isChar, const std::string& rank);
    void AddAIPlayerToList(NetworkPlayer nPlayer, NetworkViewId networkViewID, const std::string& myName, int myTeam,
                           int mySkin, bool aiOrNot, int idChar, bool isChar, bool isMonster,
                           const std::string& playerRank);
    void UpdatePlayerOverNet(int netPlayer, const std::string& netviewID);
    void EditPlayerListWithNameAndSkin(const std::string& nPlayerViewId, const std::string& pName, int skinID,
                                       int characterID, bool isCharacter);
    void ChangeTeamMember(int whatPlayer, int pTeam);
    void ChangeBotTeamMember(const std::string& botViewId, int pTeam);
    void RemovePlayerFromList(NetworkPlayer nPlayer);
    void RemoveAIPlayerFromList(const std::string& botViewId);
    void ResetKills();
    void AskServerForData(NetworkPlayer netPlayer);
    void ReturnDataToPlayer(NetworkPlayer netPlayer, const std::string& serializedData, int part);
    // Host: a player's connection closed.
    void OnPlayerLeft(NetworkPlayer player);

    // --- the join snapshot's store step ---
    void SetDataLocaly(int netplayerData, const std::optional<std::string>& networkViewIDData,
                       const std::string& playerNameData, int playerKillsData, int playerDeadData, int playerTeamData,
                       int skinIDData, int playerScoreData, bool isAIData, int idCharacter, bool isCharacter,
                       bool isDestroyed, const std::string& rank, std::optional<int> assists = std::nullopt);

    // --- queries and local changes ---
    std::vector<PlayerDataClass>& GetAll() { return PlayerList; }
    std::vector<PlayerDataClass> GetAllNotMonsters() const;
    std::vector<PlayerDataClass> GetAllMonsters() const;
    std::vector<PlayerDataClass> GetAllMonstersForServer() const;
    // 2 when team 2's kills add up to more than team 1's, else 1.
    int GetVinnerTeam() const;
    int GetMyKills() const;
    int IncreseMyKills();
    PlayerDataClass* GetSkinForSpecifiedPlayer(std::string_view networkViewId);
    PlayerDataClass* FindCharacter(std::string_view netViewID);
    // What the character hub reads (HubRoster).
    std::size_t PlayerCount() const override { return PlayerList.size(); }
    const PlayerDataClass* FindCharacter(std::string_view netViewID) const override;
    const PlayerDataClass* GetSkinForSpecifiedPlayer(std::string_view networkViewId) const override;
    std::vector<std::string> GetAllDiscPlayers(NetworkPlayer player) const;
    // Players of other machines in the roster (humans; not the hosting player, bots or creatures),
    // leaving one out when given: the count the bot rules go by. A link that never joined the
    // roster does not count.
    int JoinedPlayers(std::optional<NetworkPlayer> leaving = std::nullopt) const;
    // The team of the record with that view id; 0 when there is none (a leaver, a dead creature).
    int GetTeamForPlayer(std::string_view netView) const;
    std::vector<std::string> GetEnemyTeamPlayers(std::string_view netView) const;
    void DeleteCharacter(const std::string& netViewId);
    void RemoveMonsterLocally(const std::string& netViewId);
    void AddMonsterToList(const PlayerDataClass& record);
    void RevokeMonster(const std::string&) {}

    // Applies the unique-name rule to every record (each change runs it).
    void MakeNamesUnique();

private:
    NetworkView* View() const;
    int MyPlayer() const;
    GameManager* Manager();
    void CallManager(std::string_view method, const Args& args = {});
    void RefreshPanels();
    // The character of a record takes the record's team (its health's team): a machine that came
    // after the owner announced it has only the record to go by.
    void TeamToCharacter(const PlayerDataClass& record);
};

}  // namespace grell
