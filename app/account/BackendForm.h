#pragma once
// The form request that the account and privacy pages send to the app's back-end: an HTTPS POST
// of application/x-www-form-urlencoded fields to "https://" + the "backend_host" setting + path,
// through the engine's shared HTTP client. The pages do not read the answer; a request already on
// its way is not aborted when the user leaves, unless the page named itself its receiver. Main thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "stage/base/Lifetime.h"

namespace stage {
class HttpClient;
class HttpResponse;
}  // namespace stage

class BackendForm {
public:
    static constexpr const char* kCommentPath = "/app/addComment.php";
    static constexpr const char* kAccountUpdatePath = "/app/accountUpdate.php";
    static constexpr const char* kDeleteAccountPath = "/app/delAccount.php";

    using Field = std::pair<std::string, std::string>;

    // The fields joined by "&" in their order, each as name "=" value with the value
    // percent-encoded byte by byte (UTF-8 as given); the names stand as written.
    static std::string encode(const std::vector<Field>& fields);
    // "packge=…&comment=…&userid=…": the feedback and account update forms.
    static std::string commentBody(const std::string& comment, const std::string& userId);
    // "packge=…&userid=…": account deletion and consent withdrawal.
    static std::string deletionBody(const std::string& userId);

    // "https://" + the back-end host + path.
    static std::string address(const std::string& path);
    // A page's answer handler.
    using AnswerHandler = std::function<void(stage::HttpClient* client, const stage::HttpResponse& response)>;
    // Sends body to path; the answer goes to onAnswer (none: dropped). A handler that uses the
    // page gives the page's receiver: the answer is then dropped once the page has gone (and the
    // request aborted). Without one the request goes on after the page.
    static void post(const std::string& path, const std::string& body, AnswerHandler onAnswer,
                     stage::LifetimeRef receiver = {});
};
