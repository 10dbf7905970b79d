// The endpoint's access key, kept only as a digest and compared in constant time.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace server {

class AccessKey {
public:
    // Digests `secret` and wipes the caller's copy.
    static AccessKey fromSecret(std::string& secret);

    // Any presented text, including an empty or differently sized one, goes through the same digest
    // and comparison, so a refusal takes the same path whatever was wrong.
    bool matches(std::string_view presented) const;

private:
    std::array<unsigned char, 32> m_digest{};
};

} // namespace server
