#include "app/account/BackendForm.h"

#include "app/account/CommentSence.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"

std::string BackendForm::encode(const std::vector<Field>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // The separator goes before each field but the first, so none trails. A comment of "a&b"
        // becomes "comment=a%26b" and cannot start a new field; names are not encoded and must
        // need no encoding.
        if (!body.empty()) body += '&';
        body += name;
        body += '=';
        body += stage::HttpClient::urlEncode(value);
    }
    return body;
}

std::string BackendForm::commentBody(const std::string& comment, const std::string& userId) {
    return encode({{"packge", CommentSence::packge}, {"comment", comment}, {"userid", userId}});
}

std::string BackendForm::deletionBody(const std::string& userId) {
    return encode({{"packge", CommentSence::packge}, {"userid", userId}});
}

std::string BackendForm::address(const std::string& path) {
    return "https://" + stage::AppConfig::instance().get("backend_host") + path;
}

void BackendForm::post(const std::string& path, const std::string& body, AnswerHandler onAnswer,
                       stage::LifetimeRef receiver) {
    stage::HttpRequest request;
    request.setRequestType(stage::HttpRequest::Type::POST);
    request.setUrl(address(path));
    request.setReceiver(std::move(receiver));
    request.setResponseCallback([onAnswer = std::move(onAnswer)](const stage::HttpResponse& response) {
        if (onAnswer != nullptr) onAnswer(&stage::HttpClient::instance(), response);
    });
    request.setRequestData(body);
    stage::HttpClient::instance().send(std::move(request));
}
