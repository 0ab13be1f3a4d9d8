// folianta-standin: runs the stand-in platform until interrupted (Ctrl+C, SIGTERM).
// Prints, one per line on stdout: PORT=<n>, URL=<base>, CA=<pem> and SPKI=<base64 SHA-256
// of the server key> (with --https), ENV=<env.rest> (with --env-out), UPLOADS=<dir>, then
// READY.

#include "StandinServer.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

// Set only by OnSignal and polled by the main loop; a volatile sig_atomic_t is the type a handler
// may write.
volatile std::sig_atomic_t gStop = 0;

void OnSignal(int)
{
    // The handler only raises the flag. The main thread sees it within 100 ms and stops the server
    // outside signal context.
    gStop = 1;
}

void Usage()
{
    std::cout
        << "Usage: folianta-standin [options]\n"
           "  --port N            port on 127.0.0.1 (default 0: a free one, printed)\n"
           "  --host ADDR         address to listen on (default 127.0.0.1)\n"
           "  --https             TLS with a test CA made at start (its PEM is printed)\n"
           "  --self-signed       with --https: a self-signed server certificate instead\n"
           "  --data FILE         demo data (default: the shipped demo.json)\n"
           "  --work-dir DIR      uploads and the test CA go here (default: a temp folder)\n"
           "  --upload-dir DIR    where uploads are stored (default: <work-dir>/uploads)\n"
           "  --env-out FILE      write an env.rest pointing at this server\n"
           "  --token-root NAME   the login cookie's name contains it (default FOLIANTA_TOKEN)\n"
           "  --ged-module-id N   module number of the document-management check (default 42)\n"
           "  --update-version V  VERSION of the update manifest\n"
           "  --update-md5 HEX    MD5 announced by the manifest (default: the real one)\n"
           "  --fault SPEC        METHOD:/path/regex=<status>|close|malformed|delay:<ms>[*times]\n"
           "  --log FILE          one JSON line per request (secrets masked)\n"
           "  --verbose           one line per request on stderr\n";
}

} // namespace

int main(int argc, char **argv)
{
    standin::TStandinOptions o;
    o.KeepWorkDir = true; // uploads stay for inspection after the run
    std::string envOut;
    std::vector<standin::TFault> faults;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument and advances i, so the loop does not read the value as an
        // option. A missing value exits with status 2, like any other bad option.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        // std::stoi throws for text without a leading number, and nothing here catches it.
        if (a == "--port")
            o.Port = std::stoi(next());
        else if (a == "--host")
            o.Host = next();
        else if (a == "--https")
            o.Https = true;
        else if (a == "--self-signed")
            o.SelfSigned = true;
        else if (a == "--data")
            o.DataFile = next();
        else if (a == "--work-dir")
            o.WorkDir = next();
        else if (a == "--upload-dir")
            o.UploadDir = next();
        else if (a == "--env-out")
            envOut = next();
        else if (a == "--token-root")
            o.TokenRoot = next();
        else if (a == "--ged-module-id")
            o.GEDModuleId = std::stoi(next());
        else if (a == "--update-version")
            o.UpdateVersion = next();
        else if (a == "--update-md5")
            o.UpdateMD5 = next();
        else if (a == "--log")
            o.LogFile = next();
        else if (a == "--verbose")
            o.Verbose = true;
        else if (a == "--fault") {
            standin::TFault f;
            const std::string spec = next();
            // Specs are parsed before the server starts, so a bad one exits with status 2 without
            // opening a port.
            if (!standin::ParseFaultSpec(spec, f)) {
                std::cerr << "bad fault: " << spec << "\n";
                return 2;
            }
            faults.push_back(f);
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "unknown option " << a << "\n";
            Usage();
            return 2;
        }
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // With SIGPIPE ignored, writing to a client that has closed its connection fails with an error
    // instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    standin::TStandinServer server(o);
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "folianta-standin: " << error << "\n";
        return 1;
    }
    // Faults are added only once Start has succeeded.
    for (const auto &f : faults)
        server.AddFault(f);
    std::cout << "PORT=" << server.Port() << "\n"
              << "URL=" << server.BaseUrl() << "\n";
    // CA and SPKI are printed together, and only when the server has a CA file.
    if (!server.CAFile().empty())
        std::cout << "CA=" << server.CAFile() << "\n"
                  << "SPKI=" << server.SpkiSha256() << "\n";
    if (!envOut.empty()) {
        if (!server.WriteEnvFile(envOut)) {
            std::cerr << "folianta-standin: cannot write " << envOut << "\n";
            return 1;
        }
        std::cout << "ENV=" << envOut << "\n";
    }
    // std::endl flushes, so a parent reading through a pipe sees READY at once. As the last line,
    // it tells the parent that every earlier value is already printed.
    std::cout << "UPLOADS=" << server.UploadDir() << "\nREADY" << std::endl;
    while (!gStop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stop runs only after a signal; the early returns above exit without it.
    server.Stop();
    return 0;
}
