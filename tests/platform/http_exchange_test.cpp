#include "platform/http_exchange.h"

#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "runtime/gbk.h"
#include "support/child_process.h"
#include "support/loopback_server.h"
#include "support/raw_http_server.h"
#include "support/recording_ui_port.h"
#include "support/test_certificates.h"
#include "support/whole_match.h"

namespace kestrilo {
namespace {

using ::testing::HasSubstr;
using testing::LoopbackServer;
using ::testing::Not;
using testing::RawConnection;
using testing::RawHttpServer;
using ::testing::StartsWith;
using testing::TlsIdentity;
using namespace std::chrono_literals;

std::string Reply(std::string_view body, std::string_view extra_headers = "") {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         std::string(extra_headers) + "\r\n" + std::string(body);
}

std::string BodyOf(const HttpResponse& response) {
  return {response.body.begin(), response.body.end()};
}

Bytes BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// A request for `url` the way the engines make one, with short time-outs.
HttpRequest RequestFor(const std::string& url) {
  const std::optional<AddressParts> parts = SplitAddress(url);
  EXPECT_TRUE(parts.has_value()) << url;
  HttpRequest request;
  if (!parts) return request;
  request.secure = parts->secure;
  request.host = parts->host;
  request.port = parts->port;
  request.target = parts->path.empty() ? "/" : parts->path + parts->query;
  request.connect_timeout = 1500ms;
  request.stall_timeout = 1500ms;
  return request;
}

class HttpExchangeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetConnectTo({});
    SetExtraTrustedCa("");
    CancelTransfers(false);
    InjectExchangeFault(std::nullopt);
  }
};

// --- taking addresses apart ------------------------------------------------------

struct AddressRow {
  const char* name;
  const char* url;
  std::optional<AddressParts> expected;
};

// Rows print as their names, not as bytes, when a check fails.
void PrintTo(const AddressRow& row, std::ostream* out) { *out << row.name; }

AddressParts Parts(bool secure, const char* host, int port, const char* path, const char* query) {
  return {secure, host, port, path, query};
}

class SplitAddressTest : public ::testing::TestWithParam<AddressRow> {};

TEST_P(SplitAddressTest, TakesTheAddressApartLikeTheUrlCracker) {
  const std::optional<AddressParts> parts = SplitAddress(GetParam().url);
  ASSERT_EQ(parts.has_value(), GetParam().expected.has_value());
  if (!parts) return;
  const AddressParts& expected = *GetParam().expected;
  EXPECT_EQ(parts->secure, expected.secure);
  EXPECT_EQ(parts->host, expected.host);
  EXPECT_EQ(parts->port, expected.port);
  EXPECT_EQ(parts->path, expected.path);
  EXPECT_EQ(parts->query, expected.query);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SplitAddressTest,
    ::testing::Values(AddressRow{"PlainAddressGetsPort80",
                                 "http://suggestion.baidu.com/su?wd=x&p=3",
                                 Parts(false, "suggestion.baidu.com", 80, "/su", "?wd=x&p=3")},
                      AddressRow{"SchemeInAnyCaseWithPortAndFragment",
                                 "HTTPS://Data.Chinaz.com:8443/k/a#top",
                                 Parts(true, "Data.Chinaz.com", 8443, "/k/a", "")},
                      AddressRow{"SecureAddressWithoutPathGetsPort443", "https://m.baidu.com",
                                 Parts(true, "m.baidu.com", 443, "", "")},
                      AddressRow{"QueryWithoutPathKeepsTheQuestionMark", "http://h.cn?x=1#f",
                                 Parts(false, "h.cn", 80, "", "?x=1")},
                      AddressRow{"UserInfoIsNotPartOfTheHost", "http://u:p@h.cn:81/",
                                 Parts(false, "h.cn", 81, "/", "")},
                      AddressRow{"MissingSchemeFails", "www.baidu.com/s", std::nullopt},
                      AddressRow{"OtherSchemeFails", "ftp://h.cn/", std::nullopt},
                      AddressRow{"EmptyHostFails", "http://:80/x", std::nullopt},
                      AddressRow{"PortZeroFails", "http://h.cn:0/", std::nullopt},
                      AddressRow{"PortPast65535Fails", "http://h.cn:65536/", std::nullopt},
                      AddressRow{"PortWithLettersFails", "http://h.cn:8o/", std::nullopt}),
    [](const ::testing::TestParamInfo<AddressRow>& row) { return row.param.name; });

// --- every stage fails with its own name ------------------------------------------

struct InjectedRow {
  const char* name;
  ExchangeStage stage;
  bool reaches_server;
  bool keeps_body;
  bool keeps_headers;
};

void PrintTo(const InjectedRow& row, std::ostream* out) { *out << row.name; }

class InjectedFaultTest : public HttpExchangeTest,
                          public ::testing::WithParamInterface<InjectedRow> {};

TEST_P(InjectedFaultTest, FailsAtTheInjectedStageKeepingWhatArrivedBefore) {
  RawHttpServer server(Reply("payload"));
  InjectExchangeFault(GetParam().stage);
  const HttpResponse response = PerformExchange(RequestFor(server.Origin() + "/"));
  EXPECT_EQ(response.failed_at, GetParam().stage);
  EXPECT_FALSE(response.error.empty());
  EXPECT_EQ(server.Requests().size(), GetParam().reaches_server ? 1u : 0u);
  EXPECT_EQ(BodyOf(response), GetParam().keeps_body ? "payload" : "");
  EXPECT_EQ(response.status, GetParam().keeps_headers ? 200 : 0);
  EXPECT_EQ(response.raw_headers.empty(), !GetParam().keeps_headers);

  InjectExchangeFault(std::nullopt);
  EXPECT_TRUE(PerformExchange(RequestFor(server.Origin() + "/")).ok());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InjectedFaultTest,
    ::testing::Values(
        InjectedRow{"PlatformCheck", ExchangeStage::kPlatformCheck, false, false, false},
        InjectedRow{"AddressSplit", ExchangeStage::kAddressSplit, false, false, false},
        InjectedRow{"Session", ExchangeStage::kSession, false, false, false},
        InjectedRow{"Timeouts", ExchangeStage::kTimeouts, false, false, false},
        InjectedRow{"Connection", ExchangeStage::kConnection, false, false, false},
        InjectedRow{"Request", ExchangeStage::kRequest, false, false, false},
        InjectedRow{"Credentials", ExchangeStage::kCredentials, false, false, false},
        InjectedRow{"TlsOption", ExchangeStage::kTlsOption, false, false, false},
        InjectedRow{"CookieOption", ExchangeStage::kCookieOption, false, false, false},
        InjectedRow{"RedirectOption", ExchangeStage::kRedirectOption, false, false, false},
        InjectedRow{"HeaderBlock", ExchangeStage::kHeaderBlock, false, false, false},
        InjectedRow{"Send", ExchangeStage::kSend, false, false, false},
        InjectedRow{"Receive", ExchangeStage::kReceive, true, false, false},
        InjectedRow{"ReadKeepsBodyAndHeaders", ExchangeStage::kRead, true, true, true},
        InjectedRow{"HeaderQueryKeepsBody", ExchangeStage::kHeaderQuery, true, true, false}),
    [](const ::testing::TestParamInfo<InjectedRow>& row) { return row.param.name; });

// --- failures a real network produces ---------------------------------------------

TEST_F(HttpExchangeTest, AddressesThatCannotGoOnTheWireFailAtAddressSplit) {
  for (const auto& [host, port] :
       {std::pair<Text, int>{"", 80}, {"bad host", 80}, {"h.cn", 0}, {"h.cn", 70000}}) {
    HttpRequest request;
    request.host = host;
    request.port = port;
    EXPECT_EQ(PerformExchange(request).failed_at, ExchangeStage::kAddressSplit) << host << port;
  }
}

TEST_F(HttpExchangeTest, NoConnectionFailsAtSend) {
  EXPECT_EQ(PerformExchange(RequestFor("http://127.0.0.1:" + std::to_string(testing::UnusedPort()) + "/"))
                .failed_at,
            ExchangeStage::kSend);
  EXPECT_EQ(PerformExchange(RequestFor("http://nowhere.invalid/")).failed_at, ExchangeStage::kSend);
}

TEST_F(HttpExchangeTest, SelfSignedCertificateFailsAtSendUnlessChecksAreOff) {
  LoopbackServer server(
      [](httplib::Server& s) {
        s.Get("/", [](const httplib::Request&, httplib::Response& r) {
          r.set_content("secret", "text/plain");
        });
      },
      TlsIdentity::kSelfSigned);
  HttpRequest request = RequestFor(server.Origin() + "/");
  EXPECT_EQ(PerformExchange(request).failed_at, ExchangeStage::kSend);

  request.verify_certificates = false;
  const HttpResponse response = PerformExchange(request);
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(BodyOf(response), "secret");
}

TEST_F(HttpExchangeTest, ExtraCaIsTrustedAndAnUnreadableOneFails) {
  LoopbackServer server(
      [](httplib::Server& s) {
        s.Get("/", [](const httplib::Request&, httplib::Response& r) {
          r.set_content("trusted", "text/plain");
        });
      },
      TlsIdentity::kCaSigned);
  const HttpRequest request = RequestFor(server.Origin() + "/");
  EXPECT_EQ(PerformExchange(request).failed_at, ExchangeStage::kSend);

  SetExtraTrustedCa(testing::GetTestCertificates().ca_pem);
  const HttpResponse response = PerformExchange(request);
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(BodyOf(response), "trusted");

  SetExtraTrustedCa(testing::GetTestCertificates().ca_pem + ".missing");
  EXPECT_EQ(PerformExchange(request).failed_at, ExchangeStage::kSend);
}

struct BrokenReplyRow {
  const char* name;
  std::string verb;
  std::function<void(RawConnection&)> handler;
  ExchangeStage stage;
  const char* body_kept;
};

void PrintTo(const BrokenReplyRow& row, std::ostream* out) { *out << row.name; }

class BrokenReplyTest : public HttpExchangeTest,
                        public ::testing::WithParamInterface<BrokenReplyRow> {};

TEST_P(BrokenReplyTest, FailsWhereTheReplyBrokeAndKeepsTheBytesRead) {
  RawHttpServer server(GetParam().handler);
  HttpRequest request = RequestFor(server.Origin() + "/slow");
  request.verb = GetParam().verb;
  if (request.verb == "POST") request.body = BytesOf("a=1");
  request.stall_timeout = 200ms;
  const auto start = std::chrono::steady_clock::now();
  const HttpResponse response = PerformExchange(request);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  EXPECT_EQ(response.failed_at, GetParam().stage) << response.error;
  EXPECT_EQ(BodyOf(response), GetParam().body_kept);
  if (GetParam().stage == ExchangeStage::kRead) {
    EXPECT_EQ(response.status, 200);
    EXPECT_THAT(response.raw_headers, StartsWith("HTTP/1.1 200 OK\r\n"));
  }
}

void HalfABody(RawConnection& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd"); }

INSTANTIATE_TEST_SUITE_P(
    Rows, BrokenReplyTest,
    ::testing::Values(
        BrokenReplyRow{"NoReplyBeforeTheTimeOut", "GET", [](RawConnection& c) { c.Pause(3s); },
                       ExchangeStage::kReceive, ""},
        BrokenReplyRow{"NoReplyToAPostedBody", "POST", [](RawConnection& c) { c.Pause(3s); },
                       ExchangeStage::kReceive, ""},
        BrokenReplyRow{"EmptyReply", "GET", [](RawConnection&) {}, ExchangeStage::kReceive, ""},
        BrokenReplyRow{"GarbageInsteadOfAStatusLine", "GET",
                       [](RawConnection& c) { c.Send("\x01\x02 nonsense\r\n\r\n"); },
                       ExchangeStage::kReceive, ""},
        BrokenReplyRow{"ClosedMidBody", "GET", HalfABody, ExchangeStage::kRead, "abcd"},
        BrokenReplyRow{"ResetMidBody", "GET",
                       [](RawConnection& c) {
                         HalfABody(c);
                         c.Pause(50ms);
                         c.Reset();
                       },
                       ExchangeStage::kRead, "abcd"},
        BrokenReplyRow{"StalledMidBody", "GET",
                       [](RawConnection& c) {
                         HalfABody(c);
                         c.Pause(3s);
                       },
                       ExchangeStage::kRead, "abcd"}),
    [](const ::testing::TestParamInfo<BrokenReplyRow>& row) { return row.param.name; });

TEST_F(HttpExchangeTest, BodyPast64MiBIsCutThereAndFailsTheRead) {
  RawHttpServer server([](RawConnection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kMaxReplyBody + 1) + "\r\n\r\n");
    const std::string chunk(1u << 20, 'x');
    for (std::size_t i = 0; i < 64; ++i) {
      if (!c.Send(chunk)) return;
    }
    c.Send("y");
  });
  const HttpResponse response = PerformExchange(RequestFor(server.Origin() + "/big"));
  EXPECT_EQ(response.failed_at, ExchangeStage::kRead);
  EXPECT_EQ(response.body.size(), kMaxReplyBody);
  EXPECT_EQ(response.status, 200);
}

// "/hop" redirects after a pause to "/short", which trickles six bytes in
// 0.6 s; anything else trickles a byte every 0.1 s for ten seconds.
void TrickleEndpoints(RawConnection& c) {
  if (c.request().starts_with("GET /hop ")) {
    c.Pause(700ms);
    c.Send(
        "HTTP/1.1 302 Found\r\nLocation: /short\r\nConnection: close\r\n"
        "Content-Length: 0\r\n\r\n");
    return;
  }
  const int bytes = c.request().starts_with("GET /short ") ? 6 : 100;
  c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n");
  for (int i = 0; i < bytes && c.Send("x"); ++i) c.Pause(100ms);
}

TEST_F(HttpExchangeTest, TotalTimeoutEndsATrickleAsAFailedReadAndCountsRedirectHops) {
  RawHttpServer server(TrickleEndpoints);
  HttpRequest request = RequestFor(server.Origin() + "/short");
  request.total_timeout = 1s;
  ASSERT_TRUE(PerformExchange(request).ok());  // one hop alone fits

  for (const char* path : {"/forever", "/hop"}) {
    request.target = path;
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse response = PerformExchange(request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << path;
    EXPECT_EQ(response.failed_at, ExchangeStage::kRead) << path;
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_THAT(BodyOf(response), testing::WholeMatch("x+")) << path;
  }
}

// --- what goes on the wire --------------------------------------------------------

TEST_F(HttpExchangeTest, GetSendsTheHeaderBlockAsGivenAndAddsOnlyHost) {
  RawHttpServer server(Reply("ok"));
  HttpRequest request = RequestFor(server.Origin() + "/su?wd=1");
  request.header_block = "referer: http://x/\r\nX-Second: 2\r\nCookie: a=1; b=2";
  ASSERT_TRUE(PerformExchange(request).ok());
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0],
            "GET /su?wd=1 HTTP/1.1\r\nHost: " + server.Address() +
                "\r\nreferer: http://x/\r\nX-Second: 2\r\nCookie: a=1; b=2\r\n\r\n");
}

TEST_F(HttpExchangeTest, PostSendsAgentBlockAndBodyWithNothingElseAdded) {
  RawHttpServer server(Reply("ok"));
  HttpRequest request = RequestFor(server.Origin() + "/form");
  request.verb = "POST";
  request.user_agent = "Agent/1.0";
  // Past the size at which curl would ask for "100-continue" of its own.
  request.body = Bytes((1u << 20) + 1, 'q');
  request.body[0] = 0;
  request.header_block = "Accept-Language: zh-cn\r\nX-Empty:\r\nContent-Type: text/plain";
  const HttpResponse response = PerformExchange(request);
  ASSERT_TRUE(response.ok()) << response.error;
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string sent = server.Requests()[0];
  const std::size_t body_at = sent.find("\r\n\r\n") + 4;
  EXPECT_EQ(sent.substr(0, body_at),
            "POST /form HTTP/1.1\r\nHost: " + server.Address() +
                "\r\nUser-Agent: Agent/1.0\r\nAccept-Language: zh-cn\r\nX-Empty:\r\n"
                "Content-Type: text/plain\r\nContent-Length: 1048577\r\n\r\n");
  // Compared as a whole so a mismatch does not print a megabyte.
  EXPECT_TRUE(sent.compare(body_at, std::string::npos,
                           std::string(request.body.begin(), request.body.end())) == 0);
}

TEST_F(HttpExchangeTest, HeadEndsWithoutWaitingForABody) {
  RawHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n");
  HttpRequest request = RequestFor(server.Origin() + "/");
  request.verb = "HEAD";
  const HttpResponse response = PerformExchange(request);
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_THAT(server.Requests().at(0), StartsWith("HEAD / HTTP/1.1\r\n"));
}

TEST_F(HttpExchangeTest, HeaderLineWithoutANameFailsAtHeaderBlock) {
  RawHttpServer server(Reply("ok"));
  HttpRequest request = RequestFor(server.Origin() + "/");
  request.header_block = "X-Fine: 1\r\nnot a header";
  EXPECT_EQ(PerformExchange(request).failed_at, ExchangeStage::kHeaderBlock);
  EXPECT_TRUE(server.Requests().empty());
}

struct TargetRow {
  const char* name;
  Text target;
  const char* request_line_target;
};

void PrintTo(const TargetRow& row, std::ostream* out) { *out << row.name; }

class WireTargetTest : public HttpExchangeTest, public ::testing::WithParamInterface<TargetRow> {};

TEST_P(WireTargetTest, SendsTheTargetEscapedOnlyWhereAUrlMust) {
  RawHttpServer server(Reply("ok"));
  HttpRequest request = RequestFor(server.Origin() + "/");
  request.target = GetParam().target;
  ASSERT_TRUE(PerformExchange(request).ok());
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_THAT(server.Requests()[0],
              StartsWith("GET " + std::string(GetParam().request_line_target) + " HTTP/1.1\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WireTargetTest,
    ::testing::Values(
        // 查询 is B2 E9 D1 AF in GBK.
        TargetRow{"GbkBytesEscapedUpperCase", "/su?wd="_gbk + "查询"_gbk + "&p=3",
                  "/su?wd=%B2%E9%D1%AF&p=3"},
        // 丄 is 81 41 in GBK: its letter-like trail byte is escaped with it.
        TargetRow{"TrailByteEscapedWithItsLead", "/k/"_gbk + "丄"_gbk, "/k/%81%41"},
        TargetRow{"UnsafeAsciiEscaped", "/a b\"<>\\^`{|}", "/a%20b%22%3C%3E%5C%5E%60%7B%7C%7D"},
        TargetRow{"EscapesAndReservedCharactersKept", "/%41/x?a=1&b=%2f;c=$,@!~*'()[]",
                  "/%41/x?a=1&b=%2f;c=$,@!~*'()[]"},
        TargetRow{"DotSegmentsSentAsTheyAre", "/a/b/../../c/./d", "/a/b/../../c/./d"},
        TargetRow{"FragmentNotSent", "/page?q=1#section", "/page?q=1"},
        TargetRow{"EmptyTargetIsTheRoot", "", "/"}),
    [](const ::testing::TestParamInfo<TargetRow>& row) { return row.param.name; });

// --- redirects and the reply's header block ---------------------------------------

void RedirectEndpoints(httplib::Server& s) {
  for (const int status : {301, 302}) {
    s.Get("/moved" + std::to_string(status),
          [status](const httplib::Request&, httplib::Response& r) {
            r.status = status;
            r.set_header("Location", "/final");
            r.set_content("moved away", "text/plain");
          });
  }
  s.Get("/final", [](const httplib::Request&, httplib::Response& r) {
    r.set_header("X-Final", "yes");
    r.set_content("arrived", "text/plain");
  });
}

TEST_F(HttpExchangeTest, FollowedRedirectsReportOnlyTheFinalReply) {
  LoopbackServer server(RedirectEndpoints);
  for (const char* path : {"/moved301", "/moved302"}) {
    const HttpResponse response = PerformExchange(RequestFor(server.Origin() + path));
    ASSERT_TRUE(response.ok()) << path << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(BodyOf(response), "arrived");
    EXPECT_THAT(response.raw_headers, StartsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_THAT(response.raw_headers, HasSubstr("\r\nX-Final: yes\r\n"));
    EXPECT_THAT(response.raw_headers, Not(HasSubstr("Location")));
    EXPECT_THAT(response.raw_headers, ::testing::EndsWith("\r\n\r\n"));
  }
}

TEST_F(HttpExchangeTest, RedirectNotFollowedWhenSwitchedOff) {
  LoopbackServer server(RedirectEndpoints);
  HttpRequest request = RequestFor(server.Origin() + "/moved302");
  request.follow_redirects = false;
  const HttpResponse response = PerformExchange(request);
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(BodyOf(response), "moved away");
  EXPECT_THAT(response.raw_headers, StartsWith("HTTP/1.1 302 Found\r\n"));
  EXPECT_THAT(response.raw_headers, HasSubstr("\r\nLocation: /final\r\n"));
}

TEST_F(HttpExchangeTest, PlainAddressRedirectsToSecureOneThroughConnectToRules) {
  LoopbackServer secure(
      [](httplib::Server& s) {
        s.Get("/landing", [](const httplib::Request& q, httplib::Response& r) {
          r.set_content("secure " + q.get_header_value("Host"), "text/plain");
        });
      },
      TlsIdentity::kCaSigned);
  RawHttpServer plain(
      "HTTP/1.1 302 Found\r\nLocation: https://secure.kestrilo.test/landing\r\n"
      "Content-Length: 0\r\n\r\n");
  SetConnectTo(
      {"www.kestrilo.test:80:" + plain.Address(), secure.RouteFrom("secure.kestrilo.test", 443)});
  SetExtraTrustedCa(testing::GetTestCertificates().ca_pem);
  const HttpResponse response = PerformExchange(RequestFor("http://www.kestrilo.test/start"));
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(BodyOf(response), "secure secure.kestrilo.test");
  EXPECT_THAT(plain.Requests().at(0), HasSubstr("\r\nHost: www.kestrilo.test\r\n"));
}

TEST_F(HttpExchangeTest, InterimRepliesDropAndBareLineFeedsBecomeCrLf) {
  RawHttpServer server(
      "HTTP/1.1 100 Continue\r\n\r\n"
      "HTTP/1.1 200 OK\nX-A: 1\nContent-Length: 2\n\nok");
  const HttpResponse response = PerformExchange(RequestFor(server.Origin() + "/"));
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(response.raw_headers, "HTTP/1.1 200 OK\r\nX-A: 1\r\nContent-Length: 2\r\n\r\n");
  EXPECT_EQ(BodyOf(response), "ok");
}

TEST_F(HttpExchangeTest, ErrorStatusIsAReplyNotAFailure) {
  RawHttpServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone");
  const HttpResponse response = PerformExchange(RequestFor(server.Origin() + "/"));
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(BodyOf(response), "gone");
}

// --- credentials and proxies ------------------------------------------------------

TEST_F(HttpExchangeTest, ServerCredentialsGoOutAsBasicAuthorization) {
  RawHttpServer server(Reply("ok"));
  HttpRequest request = RequestFor(server.Origin() + "/private");
  request.server_credentials = Credentials{"user", "p@ss:word"};
  ASSERT_TRUE(PerformExchange(request).ok());
  EXPECT_EQ(server.Requests().at(0), "GET /private HTTP/1.1\r\nHost: " + server.Address() +
                                         "\r\nAuthorization: Basic dXNlcjpwQHNzOndvcmQ=\r\n\r\n");
}

TEST_F(HttpExchangeTest, PlainAddressGoesThroughTheNamedProxyWithItsCredentials) {
  RawHttpServer proxy(Reply("via proxy"));
  HttpRequest request = RequestFor("http://target.kestrilo.test:8080/p?q=1");
  request.http_proxy = proxy.Address();
  request.proxy_credentials = Credentials{"pu", "pp"};
  request.header_block = "X-Mine: 1";
  const HttpResponse response = PerformExchange(request);
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(BodyOf(response), "via proxy");
  EXPECT_EQ(proxy.Requests().at(0),
            "GET http://target.kestrilo.test:8080/p?q=1 HTTP/1.1\r\n"
            "Host: target.kestrilo.test:8080\r\nProxy-Authorization: Basic cHU6cHA=\r\n"
            "X-Mine: 1\r\n\r\n");
}

TEST_F(HttpExchangeTest, SecureAddressIgnoresTheNamedProxy) {
  RawHttpServer proxy(Reply("via proxy"));
  LoopbackServer server(
      [](httplib::Server& s) {
        s.Get("/", [](const httplib::Request&, httplib::Response& r) {
          r.set_content("direct", "text/plain");
        });
      },
      TlsIdentity::kSelfSigned);
  HttpRequest request = RequestFor(server.Origin() + "/");
  request.verify_certificates = false;
  request.http_proxy = proxy.Address();
  const HttpResponse response = PerformExchange(request);
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(BodyOf(response), "direct");
  EXPECT_TRUE(proxy.Requests().empty());
}

class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    testing::SetEnvironment(name, value);
  }
  ~ScopedEnvironment() { testing::SetEnvironment(name_, old_ ? old_->c_str() : nullptr); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(HttpExchangeTest, NoProxyMeansDirectWhateverTheEnvironmentSays) {
  RawHttpServer proxy(Reply("via proxy"));
  RawHttpServer server(Reply("direct"));
  const ScopedEnvironment http_proxy("http_proxy", proxy.Origin().c_str());
  const ScopedEnvironment no_proxy("no_proxy", nullptr);
  const ScopedEnvironment no_proxy_upper("NO_PROXY", nullptr);
  for (const std::optional<Text>& named : {std::optional<Text>{}, std::optional<Text>{""}}) {
    HttpRequest request = RequestFor(server.Origin() + "/");
    request.http_proxy = named;
    const HttpResponse response = PerformExchange(request);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(BodyOf(response), "direct");
  }
  EXPECT_TRUE(proxy.Requests().empty());
}

// --- the window stays alive -------------------------------------------------------

TEST_F(HttpExchangeTest, EventsAreProcessedWhileAReplyIsSlow) {
  RawHttpServer server([](RawConnection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab");
    c.Pause(300ms);
    c.Send("cd");
  });
  testing::RecordingUiPort port;
  const HttpResponse response = PerformExchange(RequestFor(server.Origin() + "/"));
  ASSERT_TRUE(response.ok()) << response.error;
  EXPECT_EQ(BodyOf(response), "abcd");
  // About one pass per 20 ms of waiting.
  EXPECT_GE(port.event_passes, 5);
}

TEST_F(HttpExchangeTest, CancellingAbortsTheTransferUnderWayAndRefusesNewOnes) {
  RawHttpServer server([](RawConnection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nab");
    c.Pause(3s);
  });
  testing::RecordingUiPort port;
  // As the window closing would, once the body has begun to arrive.
  port.on_events = [&port] {
    if (port.event_passes == 5) CancelTransfers(true);
  };
  const auto start = std::chrono::steady_clock::now();
  const HttpResponse response = PerformExchange(RequestFor(server.Origin() + "/"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(response.failed_at, ExchangeStage::kRead);
  EXPECT_EQ(BodyOf(response), "ab");

  EXPECT_EQ(PerformExchange(RequestFor(server.Origin() + "/")).failed_at,
            ExchangeStage::kPlatformCheck);
  EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
}  // namespace kestrilo
