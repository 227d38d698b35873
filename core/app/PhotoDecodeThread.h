#pragma once

#include "core/service/Scheduler.h"

#include <juce_graphics/juce_graphics.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ravu::core
{

/** Decodes photos (PhotoDecoder) on a thread of its own, one at a time in the order asked, each
    kept at most `side` pixels on a side, and hands each image, null when it does not decode, to
    the post function's thread; other work on photos (a picked photo's preparation) takes its
    turn in the same line. A callback may run after this object is gone: it must check its
    owner's liveness. The destructor lets the running job finish, drops what is still queued
    and joins the thread. Construct, ask and destroy on one thread. */
class PhotoDecodeThread
{
public:
    using Done = std::function<void (juce::Image)>;

    PhotoDecodeThread (PostFunction post, int side);
    ~PhotoDecodeThread();

    /** Work for this thread; what it returns runs on the post function's thread. */
    using Job = std::function<std::function<void()>()>;

    void decode (juce::MemoryBlock bytes, Done done);
    /** Reads the file first; one that cannot be read does not decode. */
    void decodeFile (juce::File file, Done done);
    void perform (Job job);

private:
    void run();
    juce::Image decodeKept (const juce::MemoryBlock& bytes) const;

    const PostFunction post;
    const int side;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (PhotoDecodeThread)
};

} // namespace ravu::core
