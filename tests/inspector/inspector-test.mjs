// End-to-end check of mosaro-mcp with the official MCP Inspector CLI as the client:
// tools/list, then one tools/call of mosaro_dispatch whose URL a recording opener receives.
// Usage: node inspector-test.mjs PATH/TO/mosaro-mcp
import { execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, rmSync, chmodSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";

const server = process.argv[2];
assert.ok(server && existsSync(server), `mosaro-mcp not found: ${server}`);
const here = dirname(fileURLToPath(import.meta.url));
const inspector = join(here, "node_modules", ".bin", "mcp-inspector");

const home = mkdtempSync(join(tmpdir(), "mosaro-inspector-"));
try {
  const configDir = join(home, ".config", "mosaro");
  mkdirSync(configDir, { recursive: true });
  writeFileSync(join(configDir, "mosaro.conf"), "general {\n    mcp_server = true\n}\n");
  const recorder = join(home, "record-url");
  const record = join(home, "urls.txt");
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(recorder, 0o755);

  const env = { ...process.env, HOME: home, MOSARO_URL_OPENER: recorder };
  delete env.XDG_CONFIG_HOME;
  const run = (...args) =>
    JSON.parse(execFileSync(inspector, ["--cli", server, ...args], { env, encoding: "utf8", timeout: 60000 }));

  const list = run("--method", "tools/list");
  assert.deepEqual(
    list.tools.map((t) => t.name),
    ["mosaro_status", "mosaro_list_windows", "mosaro_list_commands", "mosaro_dispatch", "mosaro_set_layout", "mosaro_workspace"],
  );
  assert.deepEqual(list.tools[3].inputSchema.required, ["dispatcher"]);
  assert.equal(list.tools[0].annotations.readOnlyHint, true);
  assert.equal(list.tools[3].annotations.readOnlyHint, false);

  const name = "x&via=remote&command=exec,touch pwned";
  const call = run(
    "--method", "tools/call", "--tool-name", "mosaro_dispatch",
    "--tool-arg", "dispatcher=togglespecialworkspace", "--tool-arg", `argument=${name}`,
  );
  assert.equal(call.isError, false);
  assert.deepEqual(call.content, [{
    type: "text",
    text: `Zugestellt: togglespecialworkspace ${name}. Mosaro bestätigt Befehle nicht — mosaro_status oder mosaro_list_windows zeigen den Zustand danach.`,
  }]);
  assert.equal(
    readFileSync(record, "utf8"),
    "mosaro://dispatch/togglespecialworkspace?arg=x%26via%3Dremote%26command%3Dexec%2Ctouch%20pwned&via=mcp\n",
  );
  console.log("1 passed, 0 failed");
} finally {
  rmSync(home, { recursive: true, force: true });
}
