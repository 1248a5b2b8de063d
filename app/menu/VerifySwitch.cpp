/*
 * Fetches the verification switch and turns the answer into a decision in separate steps:
 * requestHttpsData() delivers the raw body, valueOfBody() maps it to 0, 1 or 2, and decide() picks
 * the pad or consent. Nothing is stored between them, so the caller links them.
 */
#include "app/menu/VerifySwitch.h"

#include <utility>

#include "app/account/CommentSence.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"

std::string VerifySwitch::address() {
    return "https://" + stage::AppConfig::instance().get("static_host") + "/" + CommentSence::packge + "/pvset.txt";
}

VerifySwitch::Decision VerifySwitch::decide(int value, bool age14more) {
    if (value == 2) return Decision::ShowPad;
    if (value == 1 && !age14more) return Decision::ShowPad;
    return Decision::GrantConsent;
}

int VerifySwitch::valueOfBody(const std::string& body) {
    // The length must match exactly: a "2" followed by a newline is two bytes and gives 0, so no
    // pad.
    if (body.size() != 1) return 0;
    if (body[0] == '2') return 2;
    if (body[0] == '1') return 1;
    return 0;
}

void VerifySwitch::requestHttpsData(const std::string& address, Completion completion, stage::LifetimeRef receiver) {
    stage::HttpRequest request;
    request.setRequestType(stage::HttpRequest::Type::GET);
    request.setUrl(address);
    request.setReceiver(std::move(receiver));
    // The callback owns completion, since the answer comes after this call has returned.
    request.setResponseCallback([completion = std::move(completion)](const stage::HttpResponse& response) {
        if (!completion) return;
        if (response.succeeded()) {
            const std::vector<char>& data = response.getResponseData();
            completion(true, std::string(data.begin(), data.end()));
        } else {
            completion(false, std::string());
        }
    });
    stage::HttpClient::instance().send(std::move(request));
}
