import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { availableParallelism } from 'node:os';

const webRoot = fileURLToPath(new URL('./web', import.meta.url));

// One page (index.html), one stylesheet, an entry script and one chunk per
// surface loaded on first use; the native host embeds whatever lands in dist/.
export default defineConfig({
  root: webRoot,
  base: './',
  publicDir: 'public',
  plugins: [react()],
  build: {
    outDir: fileURLToPath(new URL('./dist', import.meta.url)),
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    // Sizes are tracked by the assets benchmark.
    chunkSizeWarningLimit: 2048,
    rollupOptions: {
      input: fileURLToPath(new URL('./web/index.html', import.meta.url)),
      output: {
        entryFileNames: 'assets/index-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    root: fileURLToPath(new URL('.', import.meta.url)),
    include: ['web/**/*.test.ts', 'web/**/*.test.tsx'],
    environment: 'jsdom',
    // Tests wait for states, not for time; these bounds only catch a hung test.
    // On a loaded machine an editor test in jsdom takes seconds, so they are far
    // above what any test needs. Worker threads, fewer than the CPUs, start within
    // the pool's fixed start-up bound even when every CPU is busy; forked workers
    // did not at a load of 30 on 8 CPUs.
    testTimeout: 300_000,
    hookTimeout: 300_000,
    pool: 'threads',
    setupFiles: ['web/testSetup.ts'],
    maxWorkers: Math.max(1, Math.floor(availableParallelism() / 2)),
  },
});
