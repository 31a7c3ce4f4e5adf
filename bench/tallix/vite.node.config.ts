import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

// The profiling driver as one node script; HyperFormula stays an import from node_modules.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  logLevel: 'warn',
  build: {
    ssr: fileURLToPath(new URL('./profile.ts', import.meta.url)),
    outDir: fileURLToPath(new URL('./dist-node', import.meta.url)),
    emptyOutDir: true,
    minify: false,
    sourcemap: true,
  },
});
