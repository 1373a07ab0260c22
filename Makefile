# A thin layer over the CMake presets, so the everyday commands stay short.
.PHONY: demo test asan release bench package install docs format tidy clean

# Build the optimised program alone (no tests, no test dependencies) and run
# it on the bundled sample data.
demo:
	cmake --preset program >/dev/null
	cmake --build --preset demo
	cd app/sample && ../../build/program/app/json-demo

# The optimised build with its tests.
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

# The two .debs (the program; the library, headers, CMake and pkg-config
# files) and, where mingw-w64 is installed, the .zip with the Windows
# program, in build/packages/.
package:
	cmake --preset program >/dev/null
	cmake --build --preset program
	cpack --preset deb
	if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then \
	  cmake --preset windows-program >/dev/null && \
	  cmake --build --preset windows-program && \
	  cpack --preset zip; \
	else echo "mingw-w64 not installed: no Windows .zip"; fi

# The program and the library into PREFIX (default /usr/local).
PREFIX ?= /usr/local
install:
	cmake --preset program >/dev/null
	cmake --build --preset program
	cmake --install build/program --prefix $(PREFIX)

# The API reference (Doxygen over the public headers) into
# build/program/docs/html/; a warning, an undocumented public name among
# them, fails it, and so does a public name that Doxygen lets pass
# undocumented.
docs:
	cmake --preset program >/dev/null
	cmake --build --preset docs
	tools/check_api_docs.py build/program/docs/xml

# Rewrite every C++ file in the project's style (.clang-format).
format:
	tools/check_format.sh --fix

# clang-tidy over the library, the program and the platform layer.
tidy:
	tools/run_clang_tidy.sh

clean:
	rm -rf build
