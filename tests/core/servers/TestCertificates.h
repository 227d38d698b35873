/*
 * Runs the openssl command line to create the keys and certificates that TLS tests need, and keeps
 * them in one folder for the life of the object. The constructor makes the CA first, because
 * signing the next two needs its certificate and key. Check ok() before using a path, and keep the
 * object alive while a server may still read its files, as the destructor deletes the folder.
 */
#pragma once

#include <juce_core/juce_core.h>

namespace ravu::test
{

/** A throw-away CA and three server certificates made with the openssl command line in a
    temporary folder: "good" (signed by the CA for localhost and 127.0.0.1), "mismatched" (signed
    by the CA for another name) and "untrusted" (self-signed for localhost and 127.0.0.1). */
class TestCertificates
{
public:
    TestCertificates()
    {
        folder.createDirectory();
        // Passed with -config so that the machine's own openssl configuration has no say in the
        // result.
        folder.getChildFile ("min.cnf").replaceWithText ("[req]\ndistinguished_name = dn\n[dn]\n");
        // The && chain stops at the first failure, so ok() is true only when all four pairs were
        // made.
        made = make ("ca", "/CN=Ravu Test CA", { "basicConstraints=critical,CA:TRUE", "keyUsage=critical,keyCertSign,cRLSign" }, false)
            && make ("good", "/CN=localhost", { "subjectAltName=DNS:localhost,IP:127.0.0.1", "basicConstraints=CA:FALSE" }, true)
            && make ("mismatched", "/CN=elsewhere.invalid", { "subjectAltName=DNS:elsewhere.invalid", "basicConstraints=CA:FALSE" }, true)
            && make ("untrusted", "/CN=localhost", { "subjectAltName=DNS:localhost,IP:127.0.0.1", "basicConstraints=CA:FALSE" }, false);
    }

    ~TestCertificates() { folder.deleteRecursively(); }

    bool ok() const { return made; }
    juce::File ca() const { return cert ("ca"); }
    juce::File cert (const char* name) const { return folder.getChildFile (juce::String (name) + ".pem"); }
    juce::File key (const char* name) const { return folder.getChildFile (juce::String (name) + ".key"); }

    /** Options that make a test server present the named certificate. */
    juce::StringArray serverOptions (const char* name) const
    {
        return { "--cert", cert (name).getFullPathName(), "--key", key (name).getFullPathName() };
    }

private:
    bool make (const char* name, const char* subject, const juce::StringArray& extensions, bool signedByCa)
    {
        // With -x509, req writes a certificate and not a signing request, self-signed unless -CA
        // is added below. -nodes leaves the key unencrypted, so nothing asks for a passphrase.
        juce::StringArray command { "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                    "-nodes", "-days", "2", "-subj", subject,
                                    "-config", folder.getChildFile ("min.cnf").getFullPathName(),
                                    "-keyout", key (name).getFullPathName(), "-out", cert (name).getFullPathName() };
        for (const auto& e : extensions)
            command.addArray ({ "-addext", e });
        if (signedByCa)
            command.addArray ({ "-CA", ca().getFullPathName(), "-CAkey", key ("ca").getFullPathName() });

        juce::ChildProcess openssl;
        // The exit code counts only once the process has ended, so the wait comes first; taking
        // longer than 20 seconds counts as a failure.
        return openssl.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
            && openssl.waitForProcessToFinish (20000) && openssl.getExitCode() == 0 && cert (name).existsAsFile();
    }

    // The Uuid gives each object a folder of its own, so test runs at the same time do not delete
    // each other's files.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ravu-tls-" + juce::Uuid().toString());
    bool made = false;
};

} // namespace ravu::test
