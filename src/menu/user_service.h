#pragma once
// The game's user service: the addresses of its requests and the reading of its replies. Every
// request is a GET at the deployment's web-service address; arguments travel as one JSON object in
// the query parameter "ht", written by a JSON writer with the keys in the service's order and
// percent-encoded, so no typed text can add a key or a parameter. The reply's payload is the text
// of its first "string" element (GameManager::GetStringForResponse).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace grell {

// One row of the top ten as the service sends it, each value as text (trimmed; "" when missing).
struct LeaderboardEntry {
    std::string nick;
    std::string email;
    std::string score;
    friend bool operator==(const LeaderboardEntry&, const LeaderboardEntry&) = default;
};

namespace UserService {

// "ht" = {"nickname", "email", "appid"} for the login and the player's score.
std::string LoginUrl(std::string_view nickname, std::string_view email);
std::string PlayerScoreUrl(std::string_view nickname, std::string_view email);
// The top ten of this game: no arguments, the application id in the path.
std::string TopTenUrl();
// The rows of the leaderboard panel: the most entries of a reply that are read.
inline constexpr std::size_t kTopTenRows = 10;
// A JSON list of objects with "Nick", "Email" and "Score"; anything else reads as no rows. A list
// element that is no object is passed over; entries beyond `maxRows` are not read (one log line).
// A value that is a list or an object, a name longer than a player's name may be (cut to it), an
// e-mail address longer than mail allows and a score that is no number read as safe texts, each
// with an error in the log; the log never shows another player's e-mail address.
std::vector<LeaderboardEntry> ReadTopTen(std::string_view payload, std::size_t maxRows = kTopTenRows);
// A name as the leaderboard shows it: its first characters, as many as a player's name may have.
std::string ShownName(std::string_view nick);
// The e-mail check before a login: the whole text matches the service's address pattern.
bool IsEmail(std::string_view email);

}  // namespace UserService
}  // namespace grell
