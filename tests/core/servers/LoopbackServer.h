#pragma once

#include <juce_core/juce_core.h>

namespace ravu::test
{

/** One of the Python test servers beside this file, listening on 127.0.0.1 on a port the system
    chose; killed when the object goes. port() is 0 when the server did not start. */
class LoopbackServer
{
public:
    explicit LoopbackServer (const char* script, const juce::StringArray& options = {})
    {
        juce::StringArray command { "/usr/bin/python3", "-u", "-B", folder().getChildFile (script).getFullPathName() };
        command.addArray (options);
        if (! process.start (command, juce::ChildProcess::wantStdOut))
            return;

        // The first line is the port; read byte by byte, as a longer read waits for more output.
        juce::String line;
        char c = 0;
        while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
            line += c;
        portNumber = line.getIntValue();
    }

    ~LoopbackServer() { process.kill(); }

    int port() const { return portNumber; }

    static juce::File folder()
    {
        const auto root = juce::SystemStats::getEnvironmentVariable ("RAVU_TEST_SOURCE_DIR", {});
        // Without the variable, __FILE__ is taken from the folder the test runs in.
        return root.isNotEmpty() ? juce::File (root).getChildFile ("tests/core/servers")
                                 : juce::File::getCurrentWorkingDirectory().getChildFile (__FILE__).getParentDirectory();
    }

private:
    juce::ChildProcess process;
    int portNumber = 0;
};

} // namespace ravu::test
