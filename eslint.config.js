// The front end's lint, run by `npx eslint --max-warnings 0 web` (scripts/test.sh): the
// recommended JavaScript and TypeScript rules, and React's rules of hooks with the compiler's
// checks, which hold renders free of side effects.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import { defineConfig } from 'eslint/config';
import tseslint from 'typescript-eslint';

export default defineConfig([
  {
    files: ['web/**/*.{ts,tsx}'],
    extends: [js.configs.recommended, tseslint.configs.recommended, reactHooks.configs.flat.recommended],
  },
]);
