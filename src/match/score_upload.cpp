// The match's requests to the game's web service: the score upload at the end of a hosted game and
// the server time that gun boosts are measured against. Both are GET requests awaited by routines;
// every request carries the service's time-out, so none waits for ever.
#include <fmt/format.h>

#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "net/player_database.h"
#include "platform/base/date_time.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/http/url.h"
#include "platform/http/xml_reply.h"
#include "platform/services/device.h"
#include "progression/achievements.h"
#include "progression/guns_module.h"

namespace grell {

namespace Names = MatchNames;

namespace {

constexpr std::string_view kTag = "web";

}  // namespace

void GameManager::RegisterScoreUpload(ClassBuilder<GameManager>& b) {
    b.Method("SendScoreNow", &GameManager::SendScoreNow);
    b.Method(std::string(Names::kSendScore), &GameManager::SendScore);
    b.Method("CallGetTimeDate", &GameManager::CallGetTimeDate);
    b.Method(std::string(Names::kGetTimeDate), &GameManager::GetTimeDate);
}

std::optional<std::string> GameManager::GetStringForResponse(const std::string& text) {
    auto payload = ReadXmlStringPayload(text);
    if (!payload) {
        Log::Error(fmt::format("Unreadable reply of the web service: {}", payload.error()), kTag);
        return std::nullopt;
    }
    return payload.value();
}

std::string GameManager::ScoreUrl(const std::string& base, const std::string& nickname, const std::string& email,
                                  int score, const std::string& udid) {
    Json record = Json::object();
    record["nickname"] = nickname;
    record["email"] = email;
    record["score"] = score;
    record["appid"] = Constants::GAME_ID;
    record["UDID"] = udid;
    return base + EscapeQueryValue(record.dump());
}

void GameManager::SendScoreNow() {
    Achivements& achievements = Achivements::Of(engine());
    const PlayerDatabase* roster = engine().scene().FindObjectOfType<PlayerDatabase>();
    const int total = achievements.AchivementPoints() + (roster ? roster->GetMyKills() : 0);
    achievements.SetAchivementPoints(total);
    if (LoggedIn() && total >= 1) StartRoutine(Names::kSendScore);
}

Routine GameManager::SendScore() {
    const std::string url =
        ScoreUrl(Constants::URL_SCORE, Prefs::GetString(Names::kPlayerNameKey), Prefs::GetString(Names::kUserEmailKey),
                 Achivements::Of(engine()).AchivementPoints(), Device::Of(engine()).uniqueIdentifier());
    // The address carries the player's e-mail: the log only ever names the request.
    auto request = Http::Of(engine()).Get(url, HttpOptions{0, std::string(Names::kScoreLogName)});
    co_await request;
    std::optional<std::string> payload =
        request->ok() ? GetStringForResponse(request->body) : std::optional<std::string>{};
    if (!payload || payload->empty()) Log::Info(Names::kScoreNotSent, kTag);
}

void GameManager::CallGetTimeDate() {
    StartRoutine(Names::kGetTimeDate, {true});
}

Routine GameManager::GetTimeDate(bool Now) {
    auto request = Http::Of(engine()).Get(
        Constants::URL_GET_TIME_DATE, HttpOptions{.logName = std::string(Names::kTimeLogName), .awaitAtQuit = false});
    co_await request;
    // A failed request stores nothing: the device's clock never stands in for the server's.
    if (!request->ok()) {
        Log::Warning(fmt::format("No server time: {}", request->error), kTag);
        SettlePendingBoosts(false);
        co_return;
    }
    std::optional<std::string> payload = GetStringForResponse(request->body);
    std::optional<DateTime> time = payload ? Helpers::TryGetTimeFromString(*payload) : std::nullopt;
    if (!time) {
        if (payload) Log::Error(fmt::format("The server's time \"{}\" is not a date", *payload), kTag);
        SettlePendingBoosts(false);
        co_return;
    }
    hadResponse = true;
    const std::string text = time->ToString();
    Prefs::SetString(Now ? Names::kTimeAndDateNowKey : Names::kLastPlayedDateTimeKey, text);
    // The boosts that waited for this time start first, so the shop's cards count them down.
    SettlePendingBoosts(true);
    // Handed over directly: the shop's list is hidden whenever the player is not shopping.
    if (auto* guns = HudWidget<SetGunsModule>(Names::kScrollerGuns)) guns->SetBoosterDataAftherGetTimeResponce(text);
    onTimeReceived.Raise(text);
}

}  // namespace grell
