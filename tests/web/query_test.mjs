// The page's query → command line, including the malformed queries a link can carry.
import { createRequire } from 'node:module';
import assert from 'node:assert/strict';

const args = createRequire(import.meta.url)('../../web/query.js');
const cases = [
  ['?autotest&lang=ru', ['--autotest', '--lang=ru']],
  ['', []],
  ['?', []],
  ['?name=%D0%9C%D1%8B%D1%88%D1%8C&size=720x1280', ['--name=Мышь', '--size=720x1280']],
  ['?a+b=c+d', ['--a b=c d']],
  ['?=&&=x&offline', ['--offline']],        // empty names are dropped
  ['?lang=%ZZ&net', ['--net']],              // an undecodable part is dropped, the rest kept
  ['?%ZZ=1&lang=', ['--lang=']],            // an empty value stays for the game's parser
  ['?tour&tour', ['--tour', '--tour']],      // order and repeats kept as given
  ['?x=a=b', ['--x=a=b']],
];
for (const [query, want] of cases) assert.deepEqual(args(query), want, query);
console.log(`query_test: ${cases.length} queries ok`);
