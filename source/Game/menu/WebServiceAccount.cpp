// The four account edits a guest makes on the portal; they may overlap and each reports its kind.
#include "Game/menu/ReefgemPlusWebService.h"

namespace {

// Any value other than the two named genders is sent as "unknown".
const char* GenderText(USER_GENDER gender)
{
    return gender == USER_GENDER_FEMALE ? "female" : gender == USER_GENDER_MALE ? "male" : "unknown";
}

// "action" first, then the edit's pairs as given; the common password rides along.
bool SendAccountEdit(ReefgemPlusWebService& service, ACCOUNT_FLAG flag, const char* action,
                     std::initializer_list<std::pair<const char*, const char*>> pairs,
                     ReefgemPlusWebService::AccountCallback cb, void* user)
{
    ParamList params;
    params.set("action", action, true);
    // A null value is sent as empty text, so the key is still part of the request.
    for (const auto& [key, value] : pairs)
        params.set(key, value ? value : "", true);
    // Copied into a std::string so that the text outlives the temporary it comes from and is still
    // valid when the URL is built.
    const std::string query = params.toQueryString(true).c_str();
    const HttpRequest request(service.getUrl("api/account.php", query.c_str(), true));
    // The handler runs when the reply is in, after this function may have returned. It therefore
    // captures the flag and the callback by value and looks the portal up again instead of holding
    // on to service.
    auto done = [flag, cb](const HttpReplyTask& task, KQP_ERROR_CODE code, const Json::Value&) {
        if (!cb)
            return;
        // Set before the callback runs, so a callback that reads the flag already sees the new
        // state. The other three edits change nothing here.
        if (code == KQP_SUCCESS && flag == ACCOUNT_EMAIL)
            if (ReefgemPlusWebService* portal = ReefgemPlusWebService::s_instance.get())
                portal->m_hasEmail = true;
        cb(flag, code, task.User());
    };
    // The return value is only what Send reports; the edit's own outcome reaches the caller
    // through cb.
    return service.Send(new HttpReplyTask(request, done, user), nullptr);
}

} // namespace

bool ReefgemPlusWebService::setNicknameAndGender(const char* nickname, USER_GENDER gender, AccountCallback cb,
                                                 void* user)
{
    // The gender travels as a word, not as its enum number, and both values go out in one edit.
    return SendAccountEdit(*this, ACCOUNT_NICKNAME_GENDER, "set_nickname_gender",
                           {{"nickname", nickname}, {"gender", GenderText(gender)}}, cb, user);
}

bool ReefgemPlusWebService::setUsernameAndPassword(const char* username, const char* password, AccountCallback cb,
                                                   void* user)
{
    return SendAccountEdit(*this, ACCOUNT_USERNAME_PASSWORD, "set_username_password",
                           {{"username", username}, {"password", password}}, cb, user);
}

bool ReefgemPlusWebService::setEmail(const char* email, AccountCallback cb, void* user)
{
    return SendAccountEdit(*this, ACCOUNT_EMAIL, "set_email", {{"email", email}}, cb, user);
}

bool ReefgemPlusWebService::setPortrait(const char* portrait, AccountCallback cb, void* user)
{
    return SendAccountEdit(*this, ACCOUNT_PORTRAIT, "set_portrait", {{"portrait", portrait}}, cb, user);
}
