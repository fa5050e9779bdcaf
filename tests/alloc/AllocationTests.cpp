// Counts every heap allocation made while the processor runs its blocks. The
// global allocation functions are replaced here, which is why this is a test
// program of its own.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined (__GLIBC__)
 // glibc keeps its allocator reachable under the __libc_ names, so malloc itself can be replaced
 // and still forward to it. Elsewhere only operator new is counted.
 #define KVNB_COUNT_MALLOC 1
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
}
#else
 #define KVNB_COUNT_MALLOC 0
#endif

namespace
{
    // Both are atomic because an allocation on any thread passes through note(). They are
    // initialised at compile time, so allocations made by static constructors before main find
    // them ready.
    std::atomic<bool> counting { false };
    std::atomic<long> allocations { 0 };

    // Must not allocate: with malloc and operator new replaced, it would call itself without end.
    void note() noexcept
    {
        if (counting.load (std::memory_order_relaxed))
            allocations.fetch_add (1, std::memory_order_relaxed);
    }

    // Calls __libc_malloc directly, because going through the replaced malloc would count one new
    // twice. A request for 0 bytes becomes 1, since operator new has to return a non-null pointer
    // even then.
    void* allocate (std::size_t size)
    {
        note();

       #if KVNB_COUNT_MALLOC
        auto* p = __libc_malloc (size > 0 ? size : 1);
       #else
        auto* p = std::malloc (size > 0 ? size : 1);
       #endif

        if (p != nullptr)
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        note();
        const auto a = static_cast<std::size_t> (alignment);

        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 100 bytes at alignment 64 give (163 / 64) * 64 = 128.
        if (auto* p = std::aligned_alloc (a, ((size + a - 1) / a) * a))
            return p;

        throw std::bad_alloc();
    }
}

#if KVNB_COUNT_MALLOC
// The framework allocates with malloc as well as new: count both.
extern "C" void* malloc (size_t size)                 { note(); return __libc_malloc (size); }
extern "C" void* calloc (size_t count, size_t size)   { note(); return __libc_calloc (count, size); }
// Each call counts as one, even where the block could grow in place.
extern "C" void* realloc (void* p, size_t size)       { note(); return __libc_realloc (p, size); }
#endif

void* operator new (std::size_t size)                                      { return allocate (size); }
void* operator new[] (std::size_t size)                                    { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a)                  { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                { return allocateAligned (size, a); }
// Memory from malloc, __libc_malloc and aligned_alloc all goes back through free, so every form of
// delete can end there. Releases are not counted.
void operator delete (void* p) noexcept                                    { std::free (p); }
void operator delete[] (void* p) noexcept                                  { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                       { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                     { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                  { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept     { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept   { std::free (p); }

namespace
{
    using Set = juce::AudioChannelSet;

    // A parameter change, with the value in the parameter's own units; set() converts it to the 0
    // to 1 range the host interface uses.
    struct Setting
    {
        const char* id;
        float value;
    };

    void set (KorvaneNimbrelProcessor& processor, Setting s)
    {
        auto* p = processor.getParameters().getParameter (s.id);
        // ASSERT_NE leaves only this function, so after an unknown id the caller still carries on
        // with its run.
        ASSERT_NE (p, nullptr) << s.id;
        p->setValueNotifyingHost (p->convertTo0to1 (s.value));
    }

    /** Heap allocations made by processBlock over a varied run, after the first block. */
    long allocationsWhileRunning (const Set& layout)
    {
        KorvaneNimbrelProcessor processor;
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        EXPECT_TRUE (processor.setBusesLayout (buses));

        set (processor, { "binauralPreview", 1.0f });
        set (processor, { "clarityGuard", 1.0f });
        processor.prepareToPlay (48000.0, 512);

        const auto channels = layout.size();
        // Sized for the longest block of the run, 4096 samples, so that one buffer serves every
        // length.
        juce::AudioBuffer<float> buffer (channels, 4096);
        juce::MidiBuffer midi;
        // The fixed seed gives the same noise in every run, so a failure can be repeated.
        juce::Random random (7);

        auto runBlock = [&] (int numSamples)
        {
            // Fresh noise between -0.5 and 0.5 for every block, written before counting starts.
            for (int c = 0; c < channels; ++c)
                for (int n = 0; n < numSamples; ++n)
                    buffer.setSample (c, n, 0.5f * (2.0f * random.nextFloat() - 1.0f));

            // A block of its own length, as a host hands it over, without allocating.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, numSamples);
            // Counting is on for processBlock alone. The noise, the block wrapper and the
            // parameter changes stay outside it, but an allocation on another thread during the
            // call would be counted too.
            counting.store (true);
            processor.processBlock (block, midi);
            counting.store (false);
        };

        // The first block is counted like the others, then its count is thrown away, so whatever
        // it allocates does not reach the result.
        runBlock (512);
        allocations.store (0);

        // 1000 and 4096 go beyond the 512 samples given to prepareToPlay, and 64 and 33 stay below
        // it, so both longer and shorter blocks have to run without allocating.
        for (const auto length : { 512, 1000, 4096, 64, 33, 512 })
            runBlock (length);

        // Moves that take the parameter update: retuning, tap design, pre-delay glides.
        for (const auto s : { Setting { "roomSize", 1.3f }, Setting { "masterReverbTime", 6.0f },
                              Setting { "frontPreDelay", 60.0f }, Setting { "dryWet", 80.0f },
                              Setting { "zoneLink", 0.0f }, Setting { "lfeMode", 1.0f }, Setting { "bypass", 1.0f },
                              Setting { "bypass", 0.0f }, Setting { "binauralPreview", 0.0f } })
        {
            // Set while counting is off: only what the following block does in response to the
            // change is measured.
            set (processor, s);
            runBlock (512);
        }

        processor.resetMeters();
        runBlock (256);

        return allocations.load();
    }
}

TEST (AudioThreadAllocation, NoneInSteadyStateForAnyLayout)
{
    // Has to outlive the processors made below, which rely on JUCE's message system being up.
    juce::ScopedJuceInitialiser_GUI juceInit;

    // Each layout gets a new processor. The three discrete channels cover a channel count that
    // matches none of the named layouts in the list.
    for (const auto& layout : { Set::mono(), Set::stereo(), Set::create5point1(), Set::create7point1(),
                                Set::create7point1point2(), Set::create7point1point4(), Set::discreteChannels (3) })
        EXPECT_EQ (allocationsWhileRunning (layout), 0) << layout.getDescription();
}

// Guards the test above: if the hooks were not in effect, its count would be zero whatever the
// processor did.
TEST (AudioThreadAllocation, TheCounterSeesAllocations)
{
    counting.store (true);
    allocations.store (0);
    auto* p = new int (3);
    auto* q = std::malloc (16);
    counting.store (false);
    delete p;
    std::free (q);

    // The new counts once in either build. The direct malloc is seen only where malloc is
    // replaced, hence 2 there and 1 elsewhere.
    EXPECT_EQ (allocations.load(), KVNB_COUNT_MALLOC ? 2 : 1);
}
