import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { availableParallelism } from 'node:os';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';

const webRoot = fileURLToPath(new URL('./web', import.meta.url));
const deployment = JSON.parse(readFileSync(new URL('./config/deployment.json', import.meta.url), 'utf8')) as { webFontServiceUrl: string };

// Where a web-font service's stylesheets send the browser for the faces themselves.
const FONT_FILE_ORIGINS: Record<string, readonly string[]> = {
  'https://fonts.googleapis.com': ['https://fonts.gstatic.com'],
};

/**
 * The page's content security policy: our own scheme, the web-font service and data:
 * images, nothing else, so no document can make the page fetch an address. A test
 * build's host hands the pages a loopback font service on a port chosen at run time,
 * so there (MARLUNE_TEST_PAGES) the loopback address at any port stands in for it.
 * Images, frames and fetches elsewhere stay refused there as well.
 * The inline scripts of the page are allowed by their hashes; inline styles are used
 * by the editors (style attributes), so they stay allowed.
 */
export function contentSecurityPolicy(inlineScripts: readonly string[], testPages = process.env.MARLUNE_TEST_PAGES === '1'): string {
  const service = new URL(deployment.webFontServiceUrl).origin;
  const fonts = testPages ? [service, 'http://127.0.0.1:*'] : [service];
  const faces = [...fonts, ...(FONT_FILE_ORIGINS[service] ?? [])];
  const own = "'self' marlune:";
  const hashes = inlineScripts.map((code) => `'sha256-${createHash('sha256').update(code).digest('base64')}'`);
  // The end-to-end tests run their own scripts in the pages and in child frames (to show
  // that the bridge refuses a frame), so a test build lets inline scripts and eval run.
  const scripts = testPages ? [own, "'unsafe-inline'", "'unsafe-eval'"] : [own, ...hashes];
  return [
    `default-src ${own}`,
    `script-src ${scripts.join(' ')}`,
    `style-src ${own} 'unsafe-inline' ${fonts.join(' ')}`,
    `font-src ${own} ${faces.join(' ')}`,
    `img-src ${own} data:`,
    `connect-src ${own} ${fonts.join(' ')}`,
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');
}

// Writes the policy as the first element of each page's head once the page is final.
function securityPolicyMeta(): Plugin {
  return {
    name: 'marlune-content-security-policy',
    transformIndexHtml: {
      order: 'post',
      handler(html) {
        const inline = [...html.matchAll(/<script(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
        const meta = `<meta http-equiv="Content-Security-Policy" content="${contentSecurityPolicy(inline)}" />`;
        return html.replace(/(<meta charset="UTF-8" \/>)/, `$1\n    ${meta}`);
      },
    },
  };
}

// One page (index.html), one stylesheet, an entry script and one chunk per
// surface loaded on first use; the native host embeds whatever lands in dist/.
export default defineConfig({
  root: webRoot,
  base: './',
  publicDir: 'public',
  plugins: [react(), securityPolicyMeta()],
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
