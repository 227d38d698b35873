/*
 * One worker thread serves a queue guarded by a mutex: callers append jobs, and the worker takes
 * them from the front, runs each outside the lock and gives the closure it returns to the post
 * function. Both decode calls are wrapped as such jobs, so reading, decoding and scaling stay on
 * the worker and only the finished image travels to the callback.
 */
#include "core/app/PhotoDecodeThread.h"

#include "core/app/PhotoDecoder.h"

namespace ravu::core
{

// The thread is the last member declared, so the mutex, queue and flag it uses exist before run()
// starts.
PhotoDecodeThread::PhotoDecodeThread (PostFunction p, int s)
    : post (std::move (p)), side (s), thread ([this] { juce::Thread::setCurrentThreadName ("RAVU photos"); run(); })
{
}

PhotoDecodeThread::~PhotoDecodeThread()
{
    {
        // Set under the mutex, or the worker could miss the wake-up between testing the flag and
        // falling asleep, and the join would hang.
        const std::lock_guard lock (mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void PhotoDecodeThread::decode (juce::MemoryBlock bytes, Done done)
{
    perform ([this, bytes = std::move (bytes), done = std::move (done)]() mutable -> std::function<void()> {
        return [done = std::move (done), image = decodeKept (bytes)] { done (image); };
    });
}

void PhotoDecodeThread::decodeFile (juce::File file, Done done)
{
    perform ([this, file = std::move (file), done = std::move (done)]() mutable -> std::function<void()> {
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes))
            bytes.reset();
        return [done = std::move (done), image = decodeKept (bytes)] { done (image); };
    });
}

juce::Image PhotoDecodeThread::decodeKept (const juce::MemoryBlock& bytes) const
{
    // Halved first, so that a large picture never goes through one huge resample; each side is
    // then cut to the kept one on its own, as the avatars squeeze a photo into a square anyway.
    auto image = PhotoDecoder::decode (bytes, side);
    // With a side of 256, 1000 x 300 becomes 500 x 300 here and 256 x 256 below.
    const auto halvedSide = [this] (int length) { return length >= 2 * side ? length / 2 : length; };
    while (image.getWidth() >= 2 * side || image.getHeight() >= 2 * side)
        image = image.rescaled (halvedSide (image.getWidth()), halvedSide (image.getHeight()), juce::Graphics::highResamplingQuality);
    const int width = juce::jmin (image.getWidth(), side), height = juce::jmin (image.getHeight(), side);
    if (image.isValid() && (width != image.getWidth() || height != image.getHeight()))
        image = image.rescaled (width, height, juce::Graphics::highResamplingQuality);
    return image;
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
            // Tested before the queue is read, so jobs still waiting are dropped.
            if (stopping)
                return;
            job = std::move (jobs.front());
            jobs.pop_front();
        }
        post (job());
    }
}

} // namespace ravu::core
