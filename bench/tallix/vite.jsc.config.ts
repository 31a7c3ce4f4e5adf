import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

// The JavaScriptCore driver (jsc/main.ts) as one plain script, HyperFormula included.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  logLevel: 'warn',
  define: { 'process.env.NODE_ENV': '"production"' },
  build: {
    lib: { entry: fileURLToPath(new URL('./jsc/main.ts', import.meta.url)), formats: ['iife'], name: 'tallixJsc', fileName: () => 'main.js' },
    outDir: fileURLToPath(new URL('./dist-jsc', import.meta.url)),
    emptyOutDir: true,
    minify: false,
  },
});
