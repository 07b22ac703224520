#include "start/ProcessState.h"

#include "bedtime/DreamCounter.h"
#include "kit/mHelper.h"
#include "kit/ScreenGlobals.h"
#include "party/CakeGlobals.h"
#include "platform/UserDefault.h"
#include "start/SceneTable.h"

void resetProcessState() {
    engine::UserDefault::getInstance()->reload();  // the store of the current writable directory
    resetScreenGlobals();
    // Skeletons parsed by an earlier session may come from another asset folder.
    skeleRendererCache.clear();
    resetCakeGlobals();
    resetDreamCounter();
    registerScenes();
}
