/*
 * Runs shell commands through popen for the tests and gathers their merged output and exit code,
 * with helpers to quote words for the shell, read and write whole files, hash bytes and pull the
 * stamped digest out of openssl's text. TestTimeStampService builds on RunTool. Its constructor
 * writes the openssl settings and makes a self-signed EC key and certificate in its scratch
 * folder. Each later stamp() writes request.tsq there and has `openssl ts -reply` sign it into
 * reply.tsr. Every file it uses lives in that one folder, so stamp() depends on the constructor
 * having succeeded, as made() reports.
 */
#include "history/evidence/tests/ToolRun.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "crypto/Sha256.h"
#include "store/testing/ScratchFolder.h"

namespace qs::evidence::testing {

ToolRun RunTool(const std::string& command, const std::string& folder) {
    // The parentheses let 2>&1 cover the whole command, so output holds both streams; when a
    // folder is given, cd runs first, so relative names in the command resolve there.
    const std::string line = (folder.empty() ? "" : "cd " + Quoted(folder) + " && ") + "(" + command + ") 2>&1";
    ToolRun run;
    std::FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return run;
    char block[4096];
    while (const std::size_t got = std::fread(block, 1, sizeof block, pipe)) run.output.append(block, got);
    const int status = ::pclose(pipe);
    // Gives -1 when popen failed or the process ended by a signal rather than by exiting.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    // Each single quote becomes '\'' (close the quoted word, an escaped quote, reopen it), so it's
    // becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void PutFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string HexDigest(const std::string& bytes) {
    Sha256 sha;
    sha.add(bytes);
    return sha.hexDigest();
}

std::string RequestDigest(const std::string& queryText) {
    // "    0000 - 58 91 b5 b5 22 d5 df 08-6d 0f f0 b1 10 fb d9 d2   X..."
    std::string dumped;
    // Each " - " starts a dump line whose next 48 characters hold its 16 bytes as hex pairs; the
    // middle dash is no hex digit and is skipped, so two such lines give the 64 digits of a
    // SHA-256 digest.
    for (std::size_t at = queryText.find(" - "); at != std::string::npos; at = queryText.find(" - ", at + 1))
        for (const char c : queryText.substr(at + 3, 48))
            if (std::isxdigit(static_cast<unsigned char>(c))) dumped += c;
    return dumped;
}

std::string OpenSslTool() { return QS_OPENSSL; }

namespace {

// The certificate's request and the service's settings for `openssl ts -reply`.
constexpr const char* kServiceSettings = R"([ req ]
distinguished_name = name
prompt = no
x509_extensions = certificate
[ name ]
CN = Test Time-Stamp Service
[ certificate ]
basicConstraints = critical,CA:false
keyUsage = critical,digitalSignature
extendedKeyUsage = critical,timeStamping
[ tsa ]
default_tsa = service
[ service ]
serial = serial
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
accuracy = secs:1
ess_cert_id_alg = sha256
)";

} // namespace

TestTimeStampService::TestTimeStampService() : folder_(std::make_unique<qs::testing::ScratchFolder>()) {
    if (OpenSslTool().empty()) return;
    PutFile(path("service.cnf"), kServiceSettings);
    made_ = RunTool(OpenSslTool() +
                        " req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout service.key"
                        " -out service.crt -days 2 -config service.cnf",
                    folder_->folder())
                .code == 0;
}

TestTimeStampService::~TestTimeStampService() = default;

std::string TestTimeStampService::stamp(const std::string& request) const {
    PutFile(path("request.tsq"), request);
    // Removing the previous reply first keeps a failed run from leaving an older reply.tsr in
    // place.
    std::remove(path("reply.tsr").c_str());
    const ToolRun stamped = RunTool(OpenSslTool() +
                                        " ts -reply -queryfile request.tsq -signer service.crt -inkey service.key"
                                        " -config service.cnf -out reply.tsr",
                                    folder_->folder());
    return stamped.code == 0 ? FileBytes(path("reply.tsr")) : std::string();
}

std::string TestTimeStampService::certificatePath() const { return path("service.crt"); }

std::string TestTimeStampService::folder() const { return folder_->folder(); }

std::string TestTimeStampService::path(const std::string& name) const { return folder_->path(name); }

} // namespace qs::evidence::testing
