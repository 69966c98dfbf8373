# Tolvaren: one entry that builds, runs and tests the host, the service and the client.
# Every target installs what is missing first, so a fresh Debian machine needs nothing else.

BUILD    := build
PACKAGE  := $(BUILD)/package
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run build package test test-cpp test-web test-e2e bench deps web native clean

run: package
	@scripts/run-app

build: web native

package: build
	@scripts/prepare

deps: $(BUILD)/.deps web/node_modules/.package-lock.json server/clip/node_modules/.package-lock.json

$(BUILD)/.deps: scripts/install-deps
	@scripts/install-deps
	@mkdir -p $(BUILD) && touch $@

web/node_modules/.package-lock.json: web/package-lock.json | $(BUILD)/.deps
	cd web && npm ci --no-audit --no-fund
	@touch $@

server/clip/node_modules/.package-lock.json: server/clip/package-lock.json | $(BUILD)/.deps
	cd server/clip && npm ci --no-audit --no-fund
	@touch $@

native: deps
	cmake -S . -B $(BUILD)/cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)/cmake -j $(JOBS)

web: deps
	cd web && npm run build

test: package
	@scripts/run-tests

test-cpp: native
	@scripts/run-tests cpp

test-web: deps
	@scripts/run-tests web

test-e2e: package
	@scripts/run-tests e2e

bench: package
	@scripts/run-bench

clean:
	rm -rf $(BUILD) dist
