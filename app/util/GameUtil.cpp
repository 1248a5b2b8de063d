#include "util/GameUtil.h"

bool GameUtil::isSoundOpen = true;
bool GameUtil::isNative = false;
