#include "core/app/PhotoDecodeThread.h"

#include "core/app/PhotoDecoder.h"

namespace ravu::core
{

PhotoDecodeThread::PhotoDecodeThread (PostFunction p) : post (std::move (p)), thread ([this] { juce::Thread::setCurrentThreadName ("RAVU photos"); run(); }) {}

PhotoDecodeThread::~PhotoDecodeThread()
{
    {
        const std::lock_guard lock (mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void PhotoDecodeThread::decode (juce::MemoryBlock bytes, Done done)
{
    perform ([bytes = std::move (bytes), done = std::move (done)]() mutable -> std::function<void()> {
        return [done = std::move (done), image = PhotoDecoder::decode (bytes)] { done (image); };
    });
}

void PhotoDecodeThread::decodeFile (juce::File file, Done done)
{
    perform ([file = std::move (file), done = std::move (done)]() mutable -> std::function<void()> {
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            bytes.reset();
        return [done = std::move (done), image = PhotoDecoder::decode (bytes)] { done (image); };
    });
}

void PhotoDecodeThread::perform (Job job)
{
    {
        const std::lock_guard lock (mutex);
        jobs.push_back (std::move (job));
    }
    wake.notify_one();
}

void PhotoDecodeThread::run()
{
    for (;;)
    {
        Job job;
        {
            std::unique_lock lock (mutex);
            wake.wait (lock, [this] { return stopping || ! jobs.empty(); });
            if (stopping)
                return;
            job = std::move (jobs.front());
            jobs.pop_front();
        }
        post (job());
    }
}

} // namespace ravu::core
