# A thin layer over the CMake presets, so the everyday commands stay short.
.PHONY: demo test asan release bench clean

# Build the optimised program and run it on the bundled sample data.
demo: release
	cd app/sample && ../../build/release/app/json-demo

release:
	cmake --preset release >/dev/null
	cmake --build --preset release

# Configure, build and run every test in the debug build.
test:
	cmake --workflow --preset dev

# The same tests under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
asan:
	cmake --workflow --preset asan

# The benchmarks against the peers (run bench/install_deps.sh as root first).
bench:
	cmake --preset bench >/dev/null
	cmake --build --preset bench
	python3 bench/run_bench.py --size 64 --runs 3

clean:
	rm -rf build
