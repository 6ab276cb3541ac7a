/*
 * Checks how a set token, the Authorization header and a loopback-only service together decide
 * whether the statistics may be read. With no token the header is ignored and loopback alone
 * decides; with a token, loopback makes no difference.
 */
#include "server/StatsAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Verdict = server::StatsAccess::Verdict;

TEST(StatsAccessTest, ATokenOpensTheStatisticsAndNoTokenOnlyOnLoopback) {
    struct Case {
        const char* token;
        std::string authorization;
        bool loopbackOnly;
        Verdict verdict;
    };
    // The scheme matches in either case, the token only exactly: a missing last letter, a trailing
    // space or capitals give WrongToken, as does the token without its scheme.
    const std::vector<Case> cases = {
        {"", "", true, Verdict::Allowed},
        {"", "Bearer anything", true, Verdict::Allowed},
        {"", "", false, Verdict::Closed},
        {"", "Bearer anything", false, Verdict::Closed},
        {"s3cret", "Bearer s3cret", false, Verdict::Allowed},
        {"s3cret", "bearer s3cret", true, Verdict::Allowed},
        {"s3cret", "", true, Verdict::WrongToken},
        {"s3cret", "s3cret", false, Verdict::WrongToken},
        {"s3cret", "Bearer s3cre", false, Verdict::WrongToken},
        {"s3cret", "Bearer s3cret ", false, Verdict::WrongToken},
        {"s3cret", "Bearer S3CRET", false, Verdict::WrongToken},
        {"s3cret", "Basic s3cret", false, Verdict::WrongToken},
        {"s3cret", "Bearer ", false, Verdict::WrongToken},
    };
    for (const Case& c : cases) {
        const server::StatsAccess access(c.token);
        EXPECT_EQ(access.Check(c.authorization, c.loopbackOnly), c.verdict)
            << "token \"" << c.token << "\", authorization \"" << c.authorization << "\"";
    }
}

}  // namespace
