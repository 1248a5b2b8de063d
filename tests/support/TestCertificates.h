#pragma once
// The certificates of the tests' HTTPS servers on 127.0.0.1, made with openssl when a test asks:
// a test CA, a server certificate for 127.0.0.1 signed by it, and a second CA that signed nothing
// the server shows (for the untrusted-CA cases). The files live in a temporary directory that goes
// with the object. `ok` is false when openssl could not make them; the tests then fail.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testtls {

struct Certificates {
    std::string dir, ca, otherCa, cert, key;
    bool ok = false;

    Certificates() {
        char tmpl[] = "/tmp/tavrel-tls-XXXXXX";
        if (::mkdtemp(tmpl) == nullptr) return;
        dir = tmpl;
        ca = dir + "/ca.pem";
        otherCa = dir + "/other-ca.pem";
        cert = dir + "/server.pem";
        key = dir + "/server.key";
        const std::string d = "'" + dir + "'";
        std::ofstream(dir + "/ext.cnf") << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                                           "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
        ok = run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tavrel-test-ca -keyout " + d +
                 "/ca.key -out " + d + "/ca.pem") &&
             run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tavrel-other-ca -keyout " + d +
                 "/other-ca.key -out " + d + "/other-ca.pem") &&
             run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d + "/server.key -out " + d +
                 "/server.csr") &&
             run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                 "/ca.key -CAcreateserial -days 2 -extfile " + d + "/ext.cnf -out " + d + "/server.pem");
    }
    ~Certificates() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    Certificates(const Certificates&) = delete;
    Certificates& operator=(const Certificates&) = delete;

    // One set for the whole test program.
    static Certificates& shared() {
        static Certificates certificates;
        return certificates;
    }

private:
    static bool run(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }
};

}  // namespace testtls
