// kvnb-lv2fix FILE.ttl: fixes JUCE's LV2 Turtle in place: the scale-point values (see
// ScalePointFix.h) and the factory presets' comments (see PresetComments.h).
#include "PresetComments.h"
#include "ScalePointFix.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: kvnb-lv2fix FILE.ttl\n";
        return 2;
    }

    const std::string path = argv[1];
    std::ifstream in (path, std::ios::binary);

    if (! in)
    {
        std::cerr << "kvnb-lv2fix: cannot read " << path << "\n";
        return 1;
    }

    std::ostringstream original;
    original << in.rdbuf();
    in.close();

    const auto fixed = kvnb::commentFactoryPresets (kvnb::fixScalePoints (original.str()));

    if (fixed == original.str())
        return 0;

    // Write beside the file and rename over it, so a failed write never leaves half a bundle.
    const auto temporary = path + ".tmp";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << fixed;

        if (! out.flush())
        {
            std::cerr << "kvnb-lv2fix: cannot write " << temporary << "\n";
            std::remove (temporary.c_str());
            return 1;
        }
    }

    if (std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        std::cerr << "kvnb-lv2fix: cannot replace " << path << "\n";
        std::remove (temporary.c_str());
        return 1;
    }

    return 0;
}
