#include "tests/support/test_suites.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace zaz {

namespace {

// The program's name and `options`, ending in the null pointer that argv ends in.
std::vector<char *> argumentsFor(char *program, char **options, int count)
{
    std::vector<char *> arguments{program};
    arguments.insert(arguments.end(), options, options + count);
    arguments.push_back(nullptr);
    return arguments;
}

} // namespace

int runTestSuites(std::span<const TestSuite> suites, int argc, char **argv)
{
    if (argc >= 2 && argv[1][0] != '-') {
        for (const TestSuite &suite : suites) {
            if (std::strcmp(suite.name, argv[1]) != 0)
                continue;
            // QTest reads the rest as its own options: the suite's name is not one.
            std::vector<char *> arguments = argumentsFor(argv[0], argv + 2, argc - 2);
            return suite.run(int(arguments.size()) - 1, arguments.data());
        }
        std::fprintf(stderr, "%s: no suite named %s; its suites are:\n", argv[0], argv[1]);
        for (const TestSuite &suite : suites)
            std::fprintf(stderr, "  %s\n", suite.name);
        return 2;
    }
    int failedSuites = 0;
    for (const TestSuite &suite : suites) {
        // Each suite gets a copy: its application may take options out of the list.
        std::vector<char *> arguments = argumentsFor(argv[0], argv + 1, argc - 1);
        if (suite.run(int(arguments.size()) - 1, arguments.data()) != 0)
            ++failedSuites;
    }
    return failedSuites == 0 ? 0 : 1;
}

} // namespace zaz
