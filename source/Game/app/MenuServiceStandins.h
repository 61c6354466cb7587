#pragma once
// Stand-ins for what the menu base uses of services not built yet: the menu framework's special indicator and the
// solo-teaching lesson.
// Each keeps its callers' contract with the least behaviour; their own code replaces them.
#include "Game/menu/ToolFunction.h"
#include "Game/menu/NeighborOfCtl.h"
#include "Game/menu/UINetCheck.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/UnlockFunctionMgr.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/game/TuitionParser.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"
#include "eng/core/rect.h"
#include "eng/core/vector2d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>

#include <map>
#include <set>
#include <string>
#include <vector>

class BaseMenu;
class CallbackFuncBase;
class DlgBase;
class GameUnit;
struct _UserId;
namespace vkrn {
class vkrn_client;
}

// Stands for the task book's newcomer check: the tasks marked done (none until the task book
// exists; tests mark them).
std::set<int>& CompletedNewComerTasks();
inline bool IsNewComerTaskCompleted(int task) { return CompletedNewComerTasks().count(task) != 0; }
// Stands for the task book's level-task check: no task is a level task until the task book exists.
inline bool IsLevelTask(int) { return false; }
// Stands for the task book's check of the current newcomer stage: counts the checks.
int& NewComerStageChecks();
inline void CheckCurrentNewComerTaskCompelted() { ++NewComerStageChecks(); }

// Stands for the solo-teaching lesson: the items thrown while it waits for throws.
class TuitionSoloTeach : public Singleton<TuitionSoloTeach> {
public:
    void addThrewItemCount() { ++m_threwItems; }
    int m_threwItems = 0;
    // The controls page the lesson's current step teaches.
    int GetTeachAnimShowId() const { return m_teachAnimShowId; }
    int m_teachAnimShowId = 0;
};

// The online friends' count into a badge's "txtnews" (hidden at 0).
void ShowOnlineFriendsNum(BaseMenu* menu, fplayer::character* badge);

