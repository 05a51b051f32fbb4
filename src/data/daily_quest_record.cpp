#include "data/daily_quest_record.h"

#include <algorithm>
#include <limits>

namespace grell {

DailyQuest::DailyQuest(int id, std::string description, int completitionValue, int rewardValue, DailyQuestType type,
                       bool hasUniques, int uniqueID)
    : ID(id),
      myType(type),
      description(std::move(description)),
      completitionValue(completitionValue),
      reward(rewardValue),
      hasUniques(hasUniques),
      uniqueID(hasUniques ? uniqueID : 0) {}

void DailyQuest::UpdateTrackingValue(int val) {
    const long long sum = static_cast<long long>(trackingValue) + val;
    trackingValue =
        static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    onTrackingValueChanged.Raise(ID, trackingValue);
}

void DailyQuest::SetToCompleted() {
    completed = true;
    // Raised from a copy: a listener may take the quest out of its table (the quest manager does).
    const Event<DailyQuestType, int> listeners = onQuestCompleted;
    listeners.Raise(myType, ID);
}

}  // namespace grell
