#include "account/CommentSence.h"

std::string CommentSence::packge = "com.quen.tavrel";
