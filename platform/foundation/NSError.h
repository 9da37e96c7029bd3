#pragma once

#include "platform/foundation/Value.h"
#include "platform/runtime/NSObject.h"

#include <memory>
#include <string>

inline const std::string NSLocalizedDescriptionKey = "NSLocalizedDescription";

// An error as the device reports it: a domain, a code and a dictionary of details.
class NSError : public NSObject {
    QV_OBJECT(NSError, NSObject)
public:
    NSError() = default;
    static std::shared_ptr<NSError> errorWithDomain(std::string domain, long code, Value userInfo = {});

    const std::string& domain() const { return m_domain; }
    long code() const { return m_code; }
    const Value& userInfo() const { return m_userInfo; }
    // The userInfo's description when it has one, else a sentence naming the domain and code.
    std::string localizedDescription() const;
    std::string description() const override;

private:
    std::string m_domain;
    long m_code { 0 };
    Value m_userInfo;
};
