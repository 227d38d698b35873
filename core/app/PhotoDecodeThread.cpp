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
    add ({ {}, std::move (bytes), std::move (done) });
}

void PhotoDecodeThread::decodeFile (juce::File file, Done done)
{
    add ({ std::move (file), {}, std::move (done) });
}

void PhotoDecodeThread::add (Job job)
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
        if (job.file != juce::File() && ! job.file.loadFileAsData (job.bytes))
            job.bytes.reset();
        auto image = PhotoDecoder::decode (job.bytes);
        post ([done = std::move (job.done), image = std::move (image)] { done (image); });
    }
}

} // namespace ravu::core
