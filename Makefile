# The two everyday commands: `make play` runs the game headless, `make test`
# builds and runs every test. Each installs and configures what it needs.
JOBS ?= $(shell nproc)

.PHONY: play test bench format deps release asan clang arm64 clean

deps:
	@./scripts/install-deps

release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# A phone's compiler and standard library: clang 14 on libc++.
clang: deps
	cmake --preset clang >/dev/null
	cmake --build --preset clang -j $(JOBS)

# A phone's CPU: the libraries and the engine, platform and game tests built
# for arm64 and run under qemu-user.
arm64: deps
	cmake --preset arm64 >/dev/null
	cmake --build --preset arm64 -j $(JOBS)
	ctest --preset arm64 -j $(JOBS)

# The player's progress stays in build/play-data, so a second `make play`
# continues where the first stopped.
play: release
	./build/release/apps/nearmiss/nearmiss play --data build/play-data

# The suite twice, under the sanitizers with g++ and with clang on libc++, after
# the libraries' tests on arm64.
test: asan clang arm64
	ctest --preset asan -j $(JOBS)
	ctest --preset clang -j $(JOBS)

bench: release
	./build/release/bench/nearmiss_bench

# Applies .clang-format; `make test` fails on a file this would change.
format:
	@./scripts/format

clean:
	rm -rf build
