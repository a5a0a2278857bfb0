#include "ops/favicon_site.h"

#include <gtest/gtest.h>

namespace tarnel::ops {
namespace {

struct SiteCase {
    const char* address;
    const char* host; // null: the default page icon, nothing fetched
    const char* icon;
};

TEST(FaviconSiteTest, TheHostOfAPageNamesItsIconAndNothingElseEverDoes) {
    const SiteCase cases[] = {
        {"http://Example.COM/a/b.html?q=1#top", "example.com", "http://example.com/favicon.ico"},
        {"HTTPS://example.com", "example.com", "https://example.com/favicon.ico"},
        {"http://user:secret@example.com:8080/x", "example.com:8080",
         "http://example.com:8080/favicon.ico"},
        {"http://127.0.0.1:5000/page", "127.0.0.1:5000", "http://127.0.0.1:5000/favicon.ico"},
        {"http://[::1]:8080/", "[::1]:8080", "http://[::1]:8080/favicon.ico"},
        {"http://xn--fiqs8s.cn/", "xn--fiqs8s.cn", "http://xn--fiqs8s.cn/favicon.ico"},
        {"http://example.com?x=/y", "example.com", "http://example.com/favicon.ico"},
        {"about:blank", nullptr, nullptr},
        {"file:///home/user/page.html", nullptr, nullptr},
        {"data:text/html,<p>x</p>", nullptr, nullptr},
        {"javascript:alert(1)", nullptr, nullptr},
        {"ftp://example.com/", nullptr, nullptr},
        {"example.com/page", nullptr, nullptr},
        {"http://../x", nullptr, nullptr},
        {"http://a..b/", nullptr, nullptr},
        {"http:///path", nullptr, nullptr},
        {"http://evil.com%2F..%2F/", nullptr, nullptr},
        {"http://中国.cn/", nullptr, nullptr},
        {"http://a b/", nullptr, nullptr},
    };
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.address);
        std::optional<FaviconSite> site = faviconSiteOf(c.address);
        if (!c.host) {
            EXPECT_FALSE(site.has_value());
            continue;
        }
        ASSERT_TRUE(site.has_value());
        EXPECT_EQ(site->host, c.host);
        EXPECT_EQ(site->iconAddress, c.icon);
        std::filesystem::path file = faviconFile("/data/favicon", site->host);
        EXPECT_EQ(file.parent_path(), "/data/favicon");
        EXPECT_EQ(file.filename().string(), std::string(c.host) + "_favicon.ico");
    }
}

} // namespace
} // namespace tarnel::ops
