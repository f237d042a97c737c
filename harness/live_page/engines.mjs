// The browser engines of engines.ini, read through the house's one table reader
// (tools/table.sh), and the one the tests run in: RECT_WEB_ENGINE names it, Chromium by default.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const table = path.join(here, 'engines.ini');
const reader = path.join(here, '..', '..', 'tools', 'table.sh');

// What an engine's automation cannot do, by the names the tests ask with.
const Lacks = {
  layoutKeys: 'lacks-layout-keys',
  accessibility: 'lacks-accessibility',
  touch: 'lacks-touch',
  tabAway: 'lacks-tab-away',
  chordedButtons: 'lacks-chorded-buttons',
  zoom: 'lacks-zoom',
};

function readEngines() {
  const text = execFileSync('bash', ['-c', '. "$1" && table_entries "$2"', 'engines', reader, table],
    { encoding: 'utf8' });
  const engines = [];
  for (const line of text.split('\n').filter(Boolean)) {
    const [name, key, value] = line.split('\t');
    if (key === undefined) {
      engines.push({ name, fields: {} });
    } else {
      engines.at(-1).fields[key] = value;
    }
  }
  return engines.map(({ name, fields }) => ({
    name,
    package: fields.package,
    program: fields.program,
    automation: fields.automation,
    display: fields.display === 'yes',
    narrowest: Number(fields.narrowest ?? 0),
    lacks: Object.fromEntries(Object.entries(Lacks)
      .filter(([, key]) => fields[key]).map(([need, key]) => [need, fields[key]])),
  }));
}

export const Engines = readEngines();

export const engine = (() => {
  const name = process.env.RECT_WEB_ENGINE || Engines[0].name;
  const found = Engines.find((each) => each.name === name);
  if (!found) {
    throw new Error(`RECT_WEB_ENGINE names no engine of ${table}: ${name} (${Engines.map((each) => each.name).join(', ')})`);
  }
  return found;
})();

// Why this engine's automation cannot do `need` (a name of Lacks), or false where it can: a
// test that needs it reports skipped with this (node:test's skip option).
export function lacking(need) {
  if (!(need in Lacks)) throw new Error(`no such need: ${need}`);
  const why = engine.lacks[need];
  return why ? `not proven in ${engine.name}: ${why}` : false;
}
