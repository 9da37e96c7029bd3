/*
 * Builds errors and puts them into words: description() wraps the domain and code around the text
 * that localizedDescription() picks.
 */
#include "platform/foundation/NSError.h"

std::shared_ptr<NSError> NSError::errorWithDomain(std::string domain, long code, Value userInfo)
{
    auto error = std::make_shared<NSError>();
    error->m_domain = std::move(domain);
    error->m_code = code;
    error->m_userInfo = std::move(userInfo);
    return error;
}

std::string NSError::localizedDescription() const
{
    if (auto text = m_userInfo[NSLocalizedDescriptionKey].asString())
        return *text;
    // With domain "Net" and code 5 the text ends in "(Net error 5.)".
    return "The operation couldn\u2019t be completed. (" + m_domain + " error " + std::to_string(m_code) + ".)";
}

std::string NSError::description() const
{
    return "Error Domain=" + m_domain + " Code=" + std::to_string(m_code) + " \"" + localizedDescription() + "\"";
}
