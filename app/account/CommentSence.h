#pragma once
// The feedback page's class. The app's package name lives here: it is the "packge" field of every
// back-end form request, a path segment of the remote verification switch and a value the
// personal information list shows.
#include <string>

class CommentSence {
public:
    static std::string packge;
};
