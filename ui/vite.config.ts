import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';
import { shortCustomProperties } from './build-tools/short-custom-properties';
// The built-in local service's port, owned by the repository's local-service.json.
import localService from '../local-service.json';

// One document, one module script, one style sheet: the shell embeds exactly these.
export default defineConfig({
  // The built sheet names its design tokens briefly; the source keeps their readable names.
  plugins: [preact(), shortCustomProperties()],
  define: { __LOCAL_SERVICE_PORT__: JSON.stringify(localService.port) },
  server: { port: 1420, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    cssCodeSplit: false,
    // Vite's default, stated because the size of the style sheet is watched (bench/bundle);
    // Lightning CSS was measured 0.5 % smaller, too little for another dependency.
    cssMinify: 'esbuild',
    modulePreload: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      output: { inlineDynamicImports: true, assetFileNames: 'assets/index-[hash][extname]' },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.ts', '**/*.test.tsx'],
    exclude: ['node_modules/**', 'dist/**'],
  },
});
