// Nothing to run: the programs built from this file link the simulated
// devices the benchmarks drive, each set as a benchmark takes it, without
// GoogleTest, so that the tests' build fails when a simulator comes to need
// a test helper the benchmarks do not link.
int main()
{
    return 0;
}
