// The HTTP file read against local servers on 127.0.0.1, plain and TLS.
#include "feed/http_file_read.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <unistd.h>

#include "feed_test_support.h"

namespace lt {
namespace {

using namespace std::chrono_literals;

// Records what the read sent and answers with a body set per path.
class EchoServer {
 public:
  EchoServer() {
    server_.Get("/body", [this](const httplib::Request& request, httplib::Response& response) {
      Remember(request);
      response.set_content("hello body", "text/plain");
    });
    server_.Get("/error", [this](const httplib::Request& request, httplib::Response& response) {
      Remember(request);
      response.status = 500;
      response.set_content("<html><body>internal error</body></html>", "text/html");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
    server_.Get("/zero", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string("before\0after", 12), "application/octet-stream");
    });
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("", "text/plain");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/body");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(5000, 'x'), "text/plain");
    });
    server_.Get("/gbk", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("\xB9\xFE\xCF\xA3\xA3\xFC", "text/plain; charset=gbk");
    });
    running_ = std::make_unique<test::Running<httplib::Server>>(server_);
  }

  std::string Url(const std::string& path) const { return running_->Url() + path; }

  httplib::Headers LastHeaders() {
    std::lock_guard lock(mutex_);
    return last_headers_;
  }

 private:
  void Remember(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    last_headers_ = request.headers;
  }

  httplib::Server server_;
  std::mutex mutex_;
  httplib::Headers last_headers_;
  std::unique_ptr<test::Running<httplib::Server>> running_;
};

HttpReadOptions ShortTimeouts() {
  HttpReadOptions options;
  options.connect_timeout = 2s;
  options.total_timeout = 5s;
  return options;
}

TEST(HttpFileRead, ReturnsTheBodyOfEveryReplyWhateverItsStatus) {
  EchoServer server;
  const struct {
    const char* path;
    std::string body;
  } cases[] = {
      {"/body", "hello body"},
      {"/error", "<html><body>internal error</body></html>"},
      {"/missing", "not here"},
      {"/zero", "before"},  // up to the first zero byte
      {"/empty", ""},
      {"/moved", "hello body"},
      {"/gbk", "\xB9\xFE\xCF\xA3\xA3\xFC"},  // bytes, no code-page conversion
  };
  for (const auto& c : cases) EXPECT_EQ(HttpFileRead(server.Url(c.path), ShortTimeouts()), c.body) << c.path;
}

TEST(HttpFileRead, SendsTheUserAgentAndAsksForNoCachedReply) {
  EchoServer server;
  ASSERT_EQ(HttpFileRead(server.Url("/body"), ShortTimeouts()), "hello body");
  const httplib::Headers headers = server.LastHeaders();
  auto value = [&](const char* name) {
    const auto it = headers.find(name);
    return it == headers.end() ? std::string("(none)") : it->second;
  };
  EXPECT_EQ(value("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
  EXPECT_EQ(value("Cache-Control"), "no-cache");
  EXPECT_EQ(value("Pragma"), "no-cache");
}

TEST(HttpFileRead, GivesNothingWhenNothingCouldBeRead) {
  EchoServer server;
  test::SilentServer silent;
  HttpReadOptions quick = ShortTimeouts();
  quick.total_timeout = 300ms;
  HttpReadOptions small = ShortTimeouts();
  small.max_body_bytes = 4096;
  const struct {
    const char* name;
    std::string url;
    HttpReadOptions options;
  } cases[] = {
      {"server down", "http://127.0.0.1:" + std::to_string(test::UnusedPort()) + "/x", ShortTimeouts()},
      {"server never answers", silent.Url() + "/x", quick},
      {"body over the limit", server.Url("/big"), small},
      {"URL without a host", "http://", ShortTimeouts()},
      {"scheme other than http(s)", "file:///etc/hostname", ShortTimeouts()},
      {"empty URL", "", ShortTimeouts()},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpFileRead(c.url, c.options), "") << c.name;
  // The limit itself still reads.
  small.max_body_bytes = 5000;
  EXPECT_EQ(HttpFileRead(server.Url("/big"), small).size(), 5000u);
}

TEST(HttpFileRead, EndsAWaitingReadWhenCancelled) {
  test::SilentServer silent;
  HttpReadOptions patient;
  patient.total_timeout = 120s;
  std::atomic<bool> cancel{false};
  auto read = std::async(std::launch::async, [&] { return HttpFileRead(silent.Url(), patient, &cancel); });
  EXPECT_EQ(read.wait_for(200ms), std::future_status::timeout);  // it is waiting for the reply
  cancel = true;
  ASSERT_EQ(read.wait_for(60s), std::future_status::ready) << "the cancelled read did not end";
  EXPECT_EQ(read.get(), "");

  std::atomic<bool> already{true};
  EchoServer server;
  EXPECT_EQ(HttpFileRead(server.Url("/body"), ShortTimeouts(), &already), "");
}

// A key and a self-signed certificate for the IP address `ip`, made with the
// crypto library at test time.
struct SelfSigned {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
  std::unique_ptr<X509, decltype(&X509_free)> cert{nullptr, X509_free};

  explicit SelfSigned(const std::string& ip) {
    key.reset(EVP_EC_gen("P-256"));
    cert.reset(X509_new());
    X509* c = cert.get();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), 4711);
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 3600L * 24);
    X509_set_pubkey(c, key.get());
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(ip.c_str()), -1, -1, 0);
    X509_set_issuer_name(c, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, c, c, nullptr, nullptr, 0);
    const std::string alt_name = "IP:" + ip;
    for (const auto& [nid, value] : {std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")},
                                     std::pair{NID_subject_alt_name, alt_name},
                                     std::pair{NID_subject_key_identifier, std::string("hash")}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
      X509_add_ext(c, extension, -1);
      X509_EXTENSION_free(extension);
    }
    X509_sign(c, key.get(), EVP_sha256());
  }

  // Writes the certificate as PEM to a new file and returns its path.
  std::string WritePem(const std::string& stem) const {
    const std::string path = (std::filesystem::temp_directory_path() /
                              (stem + "-" + std::to_string(::getpid()) + ".pem")).string();
    FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_X509(file, cert.get());
    std::fclose(file);
    return path;
  }
};

class HttpsRead : public ::testing::Test {
 protected:
  void Serve(const std::string& certificate_ip) {
    certificate_ = std::make_unique<SelfSigned>(certificate_ip);
    server_ = std::make_unique<httplib::SSLServer>(certificate_->cert.get(), certificate_->key.get());
    ASSERT_TRUE(server_->is_valid());
    server_->Get("/api", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(R"({"issue":"20240105-0001","code":"1,2,3,4,5","time":"2024-01-05 00:00:00","lottery":")" +
                               request.get_param_value("lottery") + "\"}",
                           "application/json");
    });
    running_ = std::make_unique<test::Running<httplib::SSLServer>>(*server_, "https");
    ca_file_ = certificate_->WritePem("feed-test-ca");
  }
  void TearDown() override {
    running_.reset();
    if (!ca_file_.empty()) std::filesystem::remove(ca_file_);
  }

  std::unique_ptr<SelfSigned> certificate_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::unique_ptr<test::Running<httplib::SSLServer>> running_;
  std::string ca_file_;
};

TEST_F(HttpsRead, ReadsFromAServerWhoseCertificateIsTrusted) {
  Serve("127.0.0.1");
  HttpReadOptions options = ShortTimeouts();
  options.ca_file = ca_file_;
  EXPECT_EQ(HttpFileRead(running_->Url() + "/api?lottery=HASHFFC", options),
            R"({"issue":"20240105-0001","code":"1,2,3,4,5","time":"2024-01-05 00:00:00","lottery":"HASHFFC"})");
}

TEST_F(HttpsRead, RefusesACertificateThatIsNotTrusted) {
  Serve("127.0.0.1");
  // The system's store does not know the test's certificate.
  EXPECT_EQ(HttpFileRead(running_->Url() + "/api?lottery=HASHFFC", ShortTimeouts()), "");
}

TEST_F(HttpsRead, RefusesACertificateForAnotherHost) {
  Serve("127.0.0.2");
  HttpReadOptions options = ShortTimeouts();
  options.ca_file = ca_file_;
  EXPECT_EQ(HttpFileRead(running_->Url() + "/api?lottery=HASHFFC", options), "");
}

}  // namespace
}  // namespace lt
