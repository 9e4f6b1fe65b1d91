// Runs a libFuzzer target's entry point over its seeds, built with the main compiler, so that an
// input that once failed fails the plain build's tests too, where no clang is at hand. Each
// argument is a file or a folder of them; the target aborts on what it finds wrong. The address
// room is limited as libFuzzer limits memory: an input that makes a reader take gigabytes fails.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/resource.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

constexpr rlim_t kAddressRoom = rlim_t(4) << 30;

bool replay(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s (%zu bytes)\n", file.c_str(), bytes.size());
    // A copy of its own, so that a read past the end lands outside the input as under libFuzzer.
    const std::vector<uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
#ifndef __SANITIZE_ADDRESS__ // the address sanitizer's shadow alone is larger than any such limit
    const rlimit room {kAddressRoom, kAddressRoom};
    setrlimit(RLIMIT_AS, &room);
#endif
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto &entry : std::filesystem::directory_iterator(argv[i])) {
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
        } else {
            files.emplace_back(argv[i]);
        }
        for (const auto &file : files) {
            if (!replay(file))
                return 1;
            ++inputs;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", inputs);
    // A target without seeds tests nothing: that is a fault of the tree.
    return inputs > 0 ? 0 : 1;
}
